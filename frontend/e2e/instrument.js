// Injected before the page's own scripts: measures how long each "sky" event takes to
// apply (parse, reactive update and DOM patch, then style and layout) and when the first
// snapshot reaches the screen. Everything runs on the page's main thread.
(() => {
  const stats = { events: 0, applies: [], firstFrameMs: null, lastObserver: null, sinceNavigationMs: null };
  window.__corvaneSky = stats;
  const original = EventSource.prototype.addEventListener;
  EventSource.prototype.addEventListener = function (type, listener, options) {
    if (type !== 'sky') return original.call(this, type, listener, options);
    const source = this;
    const wrapped = function corvaneSkyListener(event) {
      const t0 = performance.now();
      listener.call(source, event);
      // The component runtime flushes in a microtask; a message-channel task runs after it.
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        const t1 = performance.now();
        void document.body.offsetHeight;
        const t2 = performance.now();
        stats.events += 1;
        stats.applies.push({ scriptMs: t1 - t0, layoutMs: t2 - t1, totalMs: t2 - t0 });
        try {
          stats.lastObserver = JSON.parse(event.data).observer ?? null;
        } catch {
          stats.lastObserver = null;
        }
        if (stats.events === 1) {
          // The second animation frame starts after the frame holding the update was painted.
          requestAnimationFrame(() => requestAnimationFrame(() => {
            stats.firstFrameMs = performance.now() - t0;
            stats.sinceNavigationMs = performance.now();
          }));
        }
      };
      channel.port2.postMessage(0);
    };
    return original.call(this, type, wrapped, options);
  };
})();
