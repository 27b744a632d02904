// Runs work just after the next paint: the callbacks of an animation frame run before its
// paint, and a task they queue runs after it. Where there are no animation frames (no
// page), at once.
export function afterNextPaint(run: () => void): void {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(run, 0));
  else run();
}
