// Injected before the page's own scripts: measures how long each "sky" event takes to
// apply (parse, reactive update and DOM patch, then style and layout) and when the first
// snapshot reaches the screen. The page reads the stream in a worker when it can, and
// with an EventSource of its own otherwise: both ways are wrapped.
(() => {
  const stats = { events: 0, applies: [], firstFrameMs: null, sinceNavigationMs: null, via: null };
  window.__corvaneSky = stats;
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

  // Runs `deliver` (the page's handling of one snapshot) and records its cost.
  function measured(data, via, deliver) {
    const t0 = performance.now();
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
      if (stats.events === 1) {
        // The second animation frame starts after the frame holding the update was painted.
        requestAnimationFrame(() => requestAnimationFrame(() => {
          stats.firstFrameMs = performance.now() - t0;
          stats.sinceNavigationMs = performance.now();
        }));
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
