// A small sequential test runner for the end-to-end suite: named steps, plain checks,
// polling waits, and a summary with a non-zero exit status on any failure.

const steps = [];

export function step(name, fn) {
  steps.push({ name, fn });
}

export class CheckError extends Error {}

export function check(condition, message) {
  if (!condition) throw new CheckError(message);
}

export function checkEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new CheckError(`${what}: expected ${e}, got ${a}`);
}

/** Polls `probe` until it returns a truthy value; fails with the last value seen. */
export async function eventually(probe, what, timeoutMs = 15000, intervalMs = 100) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) throw new CheckError(`timed out waiting for ${what} (last: ${last instanceof Error ? last.message : JSON.stringify(last)})`);
    await new Promise((r) => setTimeout(r, intervalMs));
  }
}

/** Runs the steps in order; E2E_ONLY (a regular expression) picks some by name while working on them. */
export async function runSteps() {
  const failed = [];
  const only = process.env.E2E_ONLY ? new RegExp(process.env.E2E_ONLY) : null;
  const chosen = steps.filter((s) => !only || only.test(s.name));
  for (const { name, fn } of chosen) {
    const started = Date.now();
    try {
      await fn();
      console.log(`  ok   ${name} (${Date.now() - started} ms)`);
    } catch (e) {
      failed.push(name);
      console.log(`  FAIL ${name}: ${e instanceof CheckError ? e.message : e?.stack ?? e}`);
    }
  }
  console.log(`${chosen.length - failed.length}/${chosen.length} steps passed`);
  return failed;
}
