// Injected before the page's own scripts: measures how long each "sky" event takes to
// apply (parse, reactive update and DOM patch, then style and layout) and how long the
// first snapshot takes to reach the screen. The page reads the stream in a worker when it
// can, and with an EventSource of its own otherwise: both ways are wrapped.
(() => {
  const stats = { events: 0, applies: [], firstFrameMs: null, via: null };
  window.__corvaneSky = stats;

  // The first snapshot comes from the stream or from the start request, whichever is
  // first; the map shows it once its first star is in the document and a frame holding
  // it has been painted (the second animation frame after that starts after the paint).
  let firstEventAt = null;
  const firstStars = new MutationObserver(() => {
    if (!document.querySelector('svg.skymap g.stars circle')) return;
    firstStars.disconnect();
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const painted = performance.now();
      const request = performance.getEntriesByName(new URL('/api/v1/sky', location.href).href)[0];
      const arrivals = [firstEventAt, request?.responseEnd].filter((t) => t != null && t <= painted);
      stats.firstFrameMs = painted - Math.min(...arrivals);
    }));
  });
  firstStars.observe(document, { childList: true, subtree: true });
  // The last event's data, read only when a test asks: parsing it per event would add
  // work of the harness to the main thread being measured.
  let lastData = null;
  window.__corvaneLastObserver = () => {
    try {
      const text = typeof lastData === 'string' ? lastData : new TextDecoder().decode(lastData);
      return JSON.parse(text).observer ?? null;
    } catch {
      return null;
    }
  };

  // Resolves once `count` events have been applied; lets a test wait without probing the
  // page, which would add tasks of its own to the main thread under measurement.
  const waiters = [];
  window.__corvaneSkyWait = (count) => new Promise((resolve) => {
    if (stats.events >= count) resolve();
    else waiters.push({ count, resolve });
  });

  // Runs `deliver` (the page's handling of one snapshot) and records its cost.
  function measured(data, via, deliver) {
    const t0 = performance.now();
    firstEventAt ??= t0;
    deliver();
    // The component runtime flushes in a microtask; a message-channel task runs after it.
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      const t1 = performance.now();
      void document.body.offsetHeight;
      const t2 = performance.now();
      stats.events += 1;
      stats.via = via;
      stats.applies.push({ scriptMs: t1 - t0, layoutMs: t2 - t1, totalMs: t2 - t0 });
      lastData = data;
      for (let i = waiters.length - 1; i >= 0; i--) {
        if (stats.events >= waiters[i].count) waiters.splice(i, 1)[0].resolve();
      }
    };
    channel.port2.postMessage(0);
  }

  const onSource = EventSource.prototype.addEventListener;
  EventSource.prototype.addEventListener = function (type, listener, options) {
    if (type !== 'sky') return onSource.call(this, type, listener, options);
    const source = this;
    const wrapped = function corvaneSkyListener(event) {
      measured(event.data, 'page', () => listener.call(source, event));
    };
    return onSource.call(this, type, wrapped, options);
  };

  const onWorker = Worker.prototype.addEventListener;
  Worker.prototype.addEventListener = function (type, listener, options) {
    if (type !== 'message') return onWorker.call(this, type, listener, options);
    const worker = this;
    const wrapped = function corvaneSkyListener(event) {
      const m = event.data;
      if (m?.kind === 'event' && m.type === 'sky') measured(m.data, 'worker', () => listener.call(worker, event));
      else listener.call(worker, event);
    };
    return onWorker.call(this, type, wrapped, options);
  };
})();
