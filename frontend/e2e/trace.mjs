// Main-thread time from a Chromium trace: thread time (CPU time of the renderer's main
// thread), so that a busy machine slows the figures less than wall-clock times.

const CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel', 'v8.execute', '__metadata'];

/** Traces while `during` runs; returns the renderer main thread's tasks. */
export async function traceMainThread(context, page, during) {
  const cdp = await context.newCDPSession(page);
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', { transferMode: 'ReturnAsStream', traceConfig: { includedCategories: CATEGORIES } });
  await during();
  await cdp.send('Tracing.end');
  const { stream } = await complete;
  const chunks = [];
  for (;;) {
    const r = await cdp.send('IO.read', { handle: stream });
    chunks.push(r.base64Encoded ? Buffer.from(r.data, 'base64').toString('utf8') : r.data);
    if (r.eof) break;
  }
  await cdp.send('IO.close', { handle: stream });
  await cdp.detach();
  const parsed = JSON.parse(chunks.join(''));
  return analyse(Array.isArray(parsed) ? parsed : parsed.traceEvents);
}

const WORK_KINDS = new Set(['FunctionCall', 'EventDispatch', 'TimerFire', 'FireAnimationFrame', 'UpdateLayoutTree',
  'Layout', 'PrePaint', 'Paint', 'Layerize', 'MajorGC', 'MinorGC', 'HitTest', 'ParseHTML', 'EvaluateScript']);

const threadsNamed = (events, name) =>
  new Set(events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === name).map((e) => `${e.pid}:${e.tid}`));

/**
 * Sums the top-level tasks of the busiest renderer main thread, and picks out the tasks
 * that ran the page's "sky" listener (parse, reactive update and DOM patch) and those that
 * put a drawing of the star layer on screen. Also sums the tasks of the page's worker
 * threads (the stream's reader and the star layer's engine).
 */
export function analyse(events) {
  const mainThreads = threadsNamed(events, 'CrRendererMain');
  const workerThreads = threadsNamed(events, 'DedicatedWorker thread');
  let workerUs = 0;
  for (const e of events) {
    if (e.ph === 'X' && e.name === 'RunTask' && workerThreads.has(`${e.pid}:${e.tid}`)) workerUs += e.tdur ?? e.dur ?? 0;
  }
  const byThread = new Map();
  for (const e of events) {
    const id = `${e.pid}:${e.tid}`;
    if (!mainThreads.has(id) || e.ph !== 'X') continue;
    if (!byThread.has(id)) byThread.set(id, []);
    byThread.get(id).push(e);
  }
  let best = null;
  for (const list of byThread.values()) {
    const tasks = list.filter((e) => e.name === 'RunTask');
    const total = tasks.reduce((sum, t) => sum + (t.tdur ?? t.dur ?? 0), 0);
    if (!best || total > best.totalUs) best = { list, tasks, totalUs: total };
  }
  if (!best) return { totalMs: 0, kindsMs: [], skyTasksMs: [], starTasksMs: [], longTasks: 0, maxTaskMs: 0, workerMs: workerUs / 1000 };
  const tasksRunning = (name) =>
    best.list
      .filter((e) => e.name === 'FunctionCall' && e.args?.data?.functionName === name)
      .map((c) => best.tasks.find((t) => t.ts <= c.ts && c.ts < t.ts + t.dur))
      .filter(Boolean);
  const threadMs = (t) => (t.tdur ?? t.dur ?? 0) / 1000;
  // Where the time goes, by the kind of work (a forced layout inside a script counts twice).
  const kinds = new Map();
  for (const e of best.list) {
    if (!WORK_KINDS.has(e.name)) continue;
    kinds.set(e.name, (kinds.get(e.name) ?? 0) + threadMs(e));
  }
  return {
    totalMs: best.totalUs / 1000,
    kindsMs: [...kinds].sort((x, y) => y[1] - x[1]),
    skyTasksMs: tasksRunning('corvaneSkyListener').map(threadMs),
    starTasksMs: tasksRunning('corvaneStarListener').map(threadMs),
    // Long tasks by wall time, as the browser's own long-task rule counts them.
    longTasks: best.tasks.filter((t) => t.dur > 50_000).length,
    maxTaskMs: Math.max(0, ...best.tasks.map((t) => t.dur / 1000)),
    maxTaskThreadMs: Math.max(0, ...best.tasks.map(threadMs)),
    workerMs: workerUs / 1000,
  };
}
