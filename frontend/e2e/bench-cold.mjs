#!/usr/bin/env node
// The page's cold start: first paint after the first snapshot (and the whole sky on the map)
// in fresh browser profiles, for this page build and, with --against, another one side by
// side. The builds take turns, one fresh browser at a time, so that a change of the machine's
// load falls on both. Each start is taken twice: in a browser that has finished its own start
// and opened as the browser is launched. The observer is put where it is night. Figures only.
//
//   npm run bench:cold [-- --runs N --full --against DIR]
//   --runs N       fresh browsers per build and way of opening (default 12)
//   --full         all Hipparcos stars instead of the naked-eye catalogue
//   --against DIR  another page build (e.g. frontend/build of an earlier commit, copied away)
// Pin it to two cores (taskset -c 2,3 npm run bench:cold) for the figures of a two-core
// machine. Environment as for the end-to-end run: CORVANE_SERVER, CHROMIUM.

import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { freshenTles } from './fresh-tle.mjs';
import { coldStart } from './cold-start.mjs';
import { Backend, backendEnv, getJson, nightSite, putObserver, startElementServer } from './processes.mjs';

const { values } = parseArgs({
  options: { runs: { type: 'string', default: '12' }, full: { type: 'boolean', default: false }, against: { type: 'string' } },
});
const runs = Number(values.runs);
if (!(runs >= 1)) {
  console.error('bench-cold: --runs takes a number of 1 or more');
  process.exit(2);
}

const here = dirname(fileURLToPath(import.meta.url));
const repoRoot = resolve(here, '..', '..');
const serverBinary = process.env.CORVANE_SERVER ?? join(repoRoot, 'build', 'bin', 'corvane-server');
const builds = [{ label: 'this build', dir: resolve(here, '..', 'build') }];
if (values.against) builds.push({ label: `against ${values.against}`, dir: resolve(values.against) });
for (const { dir } of builds) {
  if (!existsSync(join(dir, 'index.html'))) {
    console.error(`bench-cold: no page build in ${dir} (scripts/build makes frontend/build)`);
    process.exit(1);
  }
}
if (!existsSync(serverBinary)) {
  console.error('bench-cold: build first (scripts/build)');
  process.exit(1);
}

const tmp = mkdtempSync(join(tmpdir(), 'corvane-bench-cold-'));
const tleFile = join(tmp, 'visual.txt');
writeFileSync(tleFile, freshenTles(readFileSync(join(repoRoot, 'testdata', 'tle', 'visual_2022.txt'), 'utf8')));
const elements = await startElementServer(repoRoot, tmp, tleFile);
const env = {
  ...backendEnv(tmp, elements, '0.0.0-bench'),
  ...(values.full ? { CORVANE_STAR_CATALOG: join(repoRoot, 'data', 'hipparcos_all.json') } : {}),
};

// One backend serves one page folder (it reads the files once): each build gets its own
// start, and the element sets come from the cache the first start filled.
let backend = null;
let serving = null;
async function serve(dir) {
  if (serving === dir) return;
  await backend?.stop();
  backend = new Backend(serverBinary, ['--static', dir], env, join(tmp, 'server.log'));
  await backend.start();
  // The first snapshot (503 until then) with every element set in it.
  const setsIn = () => getJson('/api/v1/sky').then((sky) => sky.tle_count === 80, () => false);
  const end = Date.now() + 30000;
  while (!(await setsIn())) {
    if (Date.now() > end) throw new Error('the element sets did not arrive within 30 s');
    await new Promise((r) => setTimeout(r, 200));
  }
  // At night, whatever the hour: the first drawing and the whole sky with all their stars.
  await putObserver(nightSite());
  serving = dir;
}

const results = builds.map(() => ({ settled: [], atLaunch: [] }));
try {
  for (let i = 0; i < runs; i++) {
    for (const [k, build] of builds.entries()) {
      await serve(build.dir);
      results[k].settled.push(await coldStart(mkdtempSync(join(tmp, 'profile-')), { settle: true }));
      results[k].atLaunch.push(await coldStart(mkdtempSync(join(tmp, 'profile-')), { settle: false }));
    }
    process.stderr.write(`\rbench-cold: ${i + 1}/${runs}`);
  }
  process.stderr.write('\n');
} finally {
  await backend?.stop();
  elements.child.kill('SIGTERM');
}

const median = (xs) => {
  const sorted = xs.filter(Number.isFinite).sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
};
const cell = (xs) => `${median(xs).toFixed(0)} (${Math.min(...xs).toFixed(0)}–${Math.max(...xs).toFixed(0)})`;
console.log(`cold start, ${values.full ? 'all Hipparcos stars' : 'naked-eye catalogue'}, ${runs} fresh browsers per cell; median (min–max) in ms; load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
console.log('| build | opened | first paint after the first snapshot | whole sky after the first snapshot | first paint after the page was opened |');
console.log('| --- | --- | --- | --- | --- |');
for (const [k, build] of builds.entries()) {
  for (const [way, label] of [['settled', 'browser settled'], ['atLaunch', 'as the browser starts']]) {
    const r = results[k][way];
    console.log(`| ${build.label} | ${label} | ${cell(r.map((x) => x.first))} | ${cell(r.map((x) => x.whole))} | ${cell(r.map((x) => x.fromOpen))} |`);
  }
}
rmSync(tmp, { recursive: true, force: true });
