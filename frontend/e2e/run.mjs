#!/usr/bin/env node
// End-to-end run of the page in Debian's Chromium against the real corvane-server, with a
// local HTTPS element service serving element sets re-dated to now.
//
// Environment: CORVANE_SERVER (default <repo>/build/bin/corvane-server),
// CORVANE_SERVER_ARGS (extra arguments, space separated; the page comes from frontend/build),
// CHROMIUM (default /usr/bin/chromium). Element sets and catalogues come from <repo>/testdata.

import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { freshenTles } from './fresh-tle.mjs';
import { traceMainThread } from './trace.mjs';
import { Backend, ORIGIN, getJson, startElementServer } from './processes.mjs';
import { check, checkEqual, eventually, runSteps, step } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const frontendDir = resolve(here, '..');
const repoRoot = resolve(frontendDir, '..');
const testData = resolve(repoRoot, 'testdata');
const serverBinary = process.env.CORVANE_SERVER ?? join(repoRoot, 'build', 'bin', 'corvane-server');
const serverArgs = (process.env.CORVANE_SERVER_ARGS ?? '').split(' ').filter(Boolean);
const artifacts = join(repoRoot, 'build', 'artifacts');
const APP_VERSION = '0.0.0-e2e';
const STATUS_RE = /^(.+) · (-?\d+\.\d{4})°, (-?\d+\.\d{4})° · (\d+) TLEs · (\d+) sats up · (\d+) stars up$/;

if (!existsSync(serverBinary)) {
  console.error(`e2e: ${serverBinary} is missing; build it first (scripts/build)`);
  process.exit(1);
}
if (!existsSync(join(frontendDir, 'build', 'index.html'))) {
  console.error('e2e: frontend/build is missing; run npm run build first');
  process.exit(1);
}

const tmp = mkdtempSync(join(tmpdir(), 'corvane-e2e-'));
const tleFile = join(tmp, 'visual.txt');
writeFileSync(tleFile, freshenTles(readFileSync(join(testData, 'tle', 'visual_2022.txt'), 'utf8')));
const elements = await startElementServer(repoRoot, tmp, tleFile);
const backend = new Backend(serverBinary, ['--static', join(frontendDir, 'build'), ...serverArgs], {
  CORVANE_TLE_HOST: elements.host,
  CORVANE_TLE_CA_FILE: elements.caFile,
  APP_VERSION,
  NO_COLOR: '1',
}, join(tmp, 'server.log'));

const context = await chromium.launchPersistentContext(join(tmp, 'profile'), {
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  viewport: { width: 1400, height: 900 },
  locale: 'en-US',
});
await context.addInitScript({ path: join(here, 'instrument.js') });
const page = context.pages()[0] ?? (await context.newPage());
const requests = [];
page.on('request', (r) => requests.push(r.url().slice(ORIGIN.length)));
const pageErrors = [];
page.on('pageerror', (e) => pageErrors.push(String(e)));

const text = (selector) => page.locator(selector).first().textContent();
const count = (selector) => page.locator(selector).count();
const statusLine = () => text('header .sub');
const stats = () => page.evaluate(() => window.__corvaneSky);
const box = (selector) => page.locator(selector).first().boundingBox();
const figures = [];

async function openPage() {
  await page.goto(`${ORIGIN}/`);
  await eventually(async () => (await count('svg.skymap g.stars circle')) > 0, 'stars on the map', 60000);
}

async function waitForElementSets() {
  await eventually(async () => (await getJson('/api/v1/sky')).tle_count === 80, 'all 80 element sets in the snapshot', 30000);
}

step('server starts and loads the element sets', async () => {
  await backend.start();
  await waitForElementSets();
});

step('map and list fill from the stream', async () => {
  await openPage();
  checkEqual(await page.title(), 'Corvane Tracker', 'title');
  const s = await stats();
  check(s.events >= 1, 'a sky event arrived');
  // Headings and rows are read in one task, so a snapshot arriving in between cannot split them.
  const { headings, starRows, sats } = await page.evaluate(() => ({
    headings: [...document.querySelectorAll('.obj-panel h3')].map((h) => h.textContent),
    starRows: document.querySelectorAll('.obj-panel .name.star').length,
    sats: document.querySelectorAll('svg.skymap g.sat').length,
  }));
  check(headings[0] === 'Celestial Bodies', `first group heading ${headings[0]}`);
  const starHeading = headings.find((h) => h.startsWith('Stars ('));
  check(starHeading, `a stars group in ${headings}`);
  const mapStars = await count('svg.skymap g.stars circle');
  checkEqual(starHeading, `Stars (${starRows})`, 'star heading counts the rows');
  check(mapStars > 1000 && mapStars <= 8874, `map stars ${mapStars}`);
  const satHeading = headings.find((h) => h.startsWith('Satellites ('));
  if (satHeading) checkEqual(satHeading, `Satellites (${sats})`, 'satellites on map and list');
  check((await count('svg.skymap g.body')) >= 1 || (await count('.obj-panel .name[class*="body-"]')) >= 1, 'bodies shown');
  check(/^updated \d{1,2}:\d{2}:\d{2} [AP]M$/.test(await text('.map-col .ts')), `updated line ${await text('.map-col .ts')}`);
});

step('status line shows observer and counts', async () => {
  const line = await statusLine();
  const m = STATUS_RE.exec(line);
  check(m, `status line "${line}"`);
  checkEqual([m[1], m[2], m[3], m[4]], ['Atlanta, GA', '33.7490', '-84.3880', '80'], 'observer and element count');
  const sky = await getJson('/api/v1/sky');
  check(Math.abs(Number(m[6]) - sky.stars.length) < 200, `stars up ${m[6]} vs ${sky.stars.length}`);
});

step('ZIP lookup then Save changes the header and the next snapshot', async () => {
  await page.click('.panel h2');
  await page.fill('.panel input[inputmode="numeric"]', '30303');
  await page.click('.zip-btn');
  await eventually(async () => (await page.inputValue('.panel label:nth-child(2) input')) === 'ZIP 30303', 'name from the ZIP table');
  checkEqual(await page.inputValue('.panel label:nth-child(3) input'), '33.7528', 'latitude field');
  checkEqual(await page.inputValue('.panel label:nth-child(4) input'), '-84.3902', 'longitude field');
  checkEqual(await page.inputValue('.panel label:nth-child(5) input'), '0', 'elevation field');
  check((await statusLine()).startsWith('Atlanta, GA · '), 'header unchanged before Save');
  check(requests.includes('/zipcodes.json'), 'ZIP table requested');
  await page.click('.panel .save');
  await eventually(async () => (await statusLine()).startsWith('ZIP 30303 · 33.7528°, -84.3902°'), 'header after Save', 3000);
  check(await page.locator('.panel .summary').isVisible(), 'panel collapsed after Save');
  const before = (await stats()).events;
  await eventually(async () => (await stats()).events > before, 'next snapshot', 8000);
  checkEqual(await page.evaluate(() => window.__corvaneLastObserver()), { name: 'ZIP 30303', latitude_deg: 33.7528, longitude_deg: -84.3902, elevation_m: 0.0 }, 'next snapshot observer');
  check(STATUS_RE.test(await statusLine()), 'status line after the next snapshot');
});

step('Save refused by the backend shows its message', async () => {
  await page.click('.panel h2');
  await page.fill('.panel label:nth-child(3) input', '95');
  await page.click('.panel .save');
  const err = await eventually(async () => (await page.locator('.panel .err').count()) && text('.panel .err'), 'save error');
  check(err.length > 0 && err !== 'Error', `message "${err}"`);
  check(await page.locator('.panel .hint').isVisible(), 'panel stays open');
  check((await statusLine()).startsWith('ZIP 30303'), 'header unchanged by a refused save');
  await page.click('.panel h2');
});

step('passes for ISS over 14 and 30 days', async () => {
  const meta = '.pass-panel .meta';
  const m14 = await eventually(async () => (await count(meta)) && text(meta), '14-day passes');
  check(requests.includes('/api/v1/passes/ISS?days=14&min_alt=10'), 'start request');
  check(/^\d+ passes above 10°$/.test(m14), `count line ${m14}`);
  checkEqual(await text('.pass-panel h2.sat-name'), 'ISS (ZARYA) Passes', 'heading');
  const n14 = await count('.pass-panel .pass');
  checkEqual(m14, `${n14} passes above 10°`, 'count line matches cards');
  check(n14 > 0, 'ISS passes within 14 days');
  const first = await text('.pass-panel .pass .time');
  check(/^[A-Z][a-z]{2}, [A-Z][a-z]{2} \d{1,2} \d{2}:\d{2} [AP]M$/.test(first), `time line ${first}`);
  check(/^\d+m\d{2}s$/.test(await text('.pass-panel .pass .dur')), 'duration');
  await page.click('.pass-panel .days button:has-text("30d")');
  await eventually(async () => requests.includes('/api/v1/passes/ISS?days=30&min_alt=10'), '30-day request');
  await eventually(async () => (await count('.pass-panel .status')) === 0 && (await count(meta)) > 0, '30-day passes', 30000);
  const n30 = await count('.pass-panel .pass');
  check(n30 > n14, `30 days list more passes (${n30} vs ${n14})`);
  checkEqual(await text('.pass-panel button.active'), '30d', 'active toggle');
});

step('picker filters and chooses a satellite', async () => {
  await page.click('.pass-panel h2.sat-name');
  const options = await page.locator('.sat-option').allTextContents();
  for (const name of ['ISS', 'HST', 'GOES', 'SL-8']) check(options.includes(name), `option ${name}`);
  check([...options].sort().join() === options.join(), 'options sorted');
  await page.fill('.custom-search input', 'sl-');
  checkEqual(await page.inputValue('.picker input.search'), 'sl-', 'both inputs share the text');
  const filtered = await page.locator('.sat-option').allTextContents();
  check(filtered.length >= 3 && filtered.every((o) => o.toLowerCase().includes('sl-')), `filtered ${filtered}`);
  await page.fill('.picker input.search', '   ');
  check(await page.locator('.custom-search button').isDisabled(), 'Go disabled for spaces');
  await page.fill('.picker input.search', 'TIANHE');
  await page.click('.custom-search button');
  await eventually(async () => (await text('.pass-panel h2.sat-name')) === 'TIANHE Passes' && (await count('.pass-panel .status')) === 0, 'TIANHE passes', 30000);
  check(requests.includes('/api/v1/passes/TIANHE?days=30&min_alt=10'), 'TIANHE request');
  await page.click('.pass-panel h2.sat-name');
  await page.fill('.picker input.search', 'NO SUCH SAT');
  await page.click('.custom-search button');
  await eventually(async () => (await count('.pass-panel .err')) && (await text('.pass-panel .err')) === "'NO SUCH SAT' not found", 'not-found message');
  await page.click('.pass-panel h2.sat-name');
  await page.click('.sat-option:text-is("ISS")');
  await eventually(async () => (await count('.pass-panel .meta')) > 0, 'back to ISS', 30000);
});

// The element sets are re-dated to now, so where the ISS can be seen tonight depends on the
// day the suite runs. The backend is asked, site by site from a fixed list, until one has a
// visible ISS pass rising at least five minutes from now; the page is then checked against
// that site. What is visible where is the core's business, tested there against an
// independent account; here the page must show what the backend says.
let sight = null; // { site, tonight entry, index of its card in the pass list }

async function putObserver(observer) {
  const res = await fetch(`${ORIGIN}/api/v1/observer`, {
    method: 'PUT',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(observer),
  });
  if (!res.ok) throw new Error(`observer update: status ${res.status} ${await res.text()}`);
}

const secondsApart = (a, b) => Math.abs(Date.parse(a) - Date.parse(b)) / 1000;

step('a site where the ISS can be seen in the coming 24 hours', async () => {
  const sites = [];
  for (const lat of [50, -35, 35, -50, 20, 60, -20]) {
    for (let lon = -165; lon < 180; lon += 30) sites.push({ lat, lon });
  }
  // The first pass seen at least 30° high, else the highest one: a track worth looking at.
  let best = null;
  for (const { lat, lon } of sites) {
    const site = { name: `Sight ${lat} ${lon}`, latitude_deg: lat, longitude_deg: lon, elevation_m: 0 };
    await putObserver(site);
    const tonight = await getJson('/api/v1/tonight?hours=24');
    const soon = Date.now() + 5 * 60 * 1000;
    for (const entry of tonight.passes) {
      if (entry.satellite !== 'ISS (ZARYA)' || Date.parse(entry.rise_utc) <= soon) continue;
      if (!best || entry.visibility.max_alt_deg > best.entry.visibility.max_alt_deg) best = { site, entry };
    }
    if (best && best.entry.visibility.max_alt_deg >= 30) break;
  }
  check(best, `a visible ISS pass from one of ${sites.length} sites`);
  sight = best;
  await putObserver(sight.site);
  console.log(`       ${sight.site.name}: ISS visible ${sight.entry.visibility.start_utc} to ${sight.entry.visibility.end_utc}, up to ${sight.entry.visibility.max_alt_deg}°`);
  await openPage();
  await eventually(async () => (await statusLine()).startsWith(sight.site.name), 'the page on the chosen site');
});

step('the pass list shows that pass as visible, and its light', async () => {
  check(sight, 'a site was found');
  await eventually(async () => (await count('.pass-panel .pass')) > 0, 'pass cards', 30000);
  // The list as the page asked for it a moment ago, and the card of the pass in it.
  sight.passes = (await getJson('/api/v1/passes/ISS?days=14&min_alt=10')).passes;
  checkEqual(await count('.pass-panel .pass'), sight.passes.length, 'cards');
  sight.index = sight.passes.findIndex((p) => secondsApart(p.rise_utc, sight.entry.rise_utc) < 60);
  check(sight.index >= 0, `the pass list has the pass rising ${sight.entry.rise_utc}`);
  check(sight.passes[sight.index].visibility.visible, 'the pass list says it can be seen');
  const card = page.locator('.pass-panel .pass').nth(sight.index);
  check((await card.getAttribute('class')).includes('visible'), 'the card is marked visible');
  const window = await card.locator('.window').textContent();
  check(/^visible \d{2}:\d{2} [AP]M–\d{2}:\d{2} [AP]M, up to [\d.]+°$/.test(window), `visible window "${window}"`);
  checkEqual(await card.locator('.mark').allTextContents(), ['R', 'P', 'S'], 'rise, peak and set marks');
  const unseen = sight.passes.filter((p) => !p.visibility.visible).length;
  checkEqual(await count('.pass-panel .pass.dim'), unseen, 'passes that cannot be seen are dimmed, not hidden');
  await page.click('.pass-panel .only-visible input');
  checkEqual(await count('.pass-panel .pass'), sight.passes.length - unseen, 'visible only');
  await page.click('.pass-panel .only-visible input');
  checkEqual(await count('.pass-panel .pass'), sight.passes.length, 'all again');
});

async function checkDrawnTrack(what) {
  await eventually(async () => (await count('svg.skymap g.track polyline.track-line.visible')) > 0, `${what}: the visible stretch drawn`, 15000);
  checkEqual(await page.locator('svg.skymap g.track-mark text').allTextContents().then((t) => t.map((x) => x.split(' ')[0])),
    ['rise', 'peak', 'set'], `${what}: marks`);
  check((await count('svg.skymap g.track path.track-arrow')) === 1, `${what}: arrow of motion`);
  // The live dot is picked out whenever the ISS is above the horizon now.
  const iss = page.locator('svg.skymap g.sat', { hasText: 'ISS (ZARYA)' });
  if (await iss.count()) check((await iss.first().getAttribute('class')).includes('chosen'), `${what}: the live dot picked out`);
}

step('choosing the pass draws its track; Escape clears it', async () => {
  check(sight, 'a site was found');
  const before = requests.length;
  await page.locator('.pass-panel .pass').nth(sight.index).click();
  await eventually(async () => requests.slice(before).some((r) => r.startsWith('/api/v1/passes/ISS%20(ZARYA)/track?')), 'track request');
  await checkDrawnTrack('pass list');
  mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: join(artifacts, 'track-from-pass-list.png') });
  await page.keyboard.press('Escape');
  await eventually(async () => (await count('svg.skymap g.track')) === 0, 'track cleared');
  checkEqual(await count('.pass-panel .pass.chosen'), 0, 'no card chosen');
});

step('Tonight lists the pass; keys and mouse switch the lists; choosing it draws the track', async () => {
  check(sight, 'a site was found');
  await page.click('.right-col [role="tab"]:has-text("Tonight")');
  check(await page.locator('#view-passes').isHidden(), 'the pass list hidden');
  await eventually(async () => (await count('.tonight-panel .tonight-pass')) > 0, 'tonight entries', 30000);
  // The list as the page asked for it a moment ago, and the entry of the pass in it.
  const tonight = (await getJson('/api/v1/tonight?hours=24')).passes;
  checkEqual(await count('.tonight-panel .tonight-pass'), tonight.length, 'entries');
  const index = tonight.findIndex((p) => p.satellite === 'ISS (ZARYA)' && secondsApart(p.rise_utc, sight.entry.rise_utc) < 60);
  check(index >= 0, `tonight lists the pass rising ${sight.entry.rise_utc}`);
  const entry = page.locator('.tonight-panel .tonight-pass').nth(index);
  // Where it appears may take one more request, for a pass that comes out of the shadow.
  const shape = /\d{2}:\d{2} [AP]M \d+m\d{2}s ISS \(ZARYA\) from [NESW]{1,2} · up to [\d.]+°/;
  await eventually(async () => shape.test((await entry.textContent()).replace(/\s+/g, ' ')), 'the ISS entry: time, length, satellite, where, how high');
  await page.keyboard.press('ArrowLeft');
  check(await page.locator('#view-tonight').isHidden(), 'ArrowLeft: back to the pass list');
  await page.keyboard.press('ArrowRight');
  check(await page.locator('#view-passes').isHidden(), 'ArrowRight: tonight again');
  await entry.click();
  await checkDrawnTrack('tonight');
  await page.screenshot({ path: join(artifacts, 'track-from-tonight.png') });
  await page.keyboard.press('Escape');
  await page.click('.right-col [role="tab"]:has-text("Passes")');
});

step('about screen opens with F1 and the title, closes with Escape and the backdrop', async () => {
  await page.keyboard.press('F1');
  await page.locator('.overlay').waitFor();
  checkEqual(await text('.overlay-content .version'), `v${APP_VERSION}`, 'version');
  check((await text('.overlay-content .stats')).includes('TLEs cached80'), 'TLE figure');
  await page.keyboard.press('Escape');
  await page.locator('.overlay').waitFor({ state: 'detached' });
  await page.keyboard.press('Escape');
  checkEqual(await count('.overlay'), 0, 'Escape with the screen closed');
  await page.click('h1.title-click');
  await page.locator('.overlay').waitFor();
  await page.click('.overlay-content h2');
  checkEqual(await count('.overlay'), 1, 'click inside the card');
  await page.mouse.click(10, 10);
  await page.locator('.overlay').waitFor({ state: 'detached' });
});

step('wide layout and screenshot at 1400 x 900', async () => {
  await page.setViewportSize({ width: 1400, height: 900 });
  const [left, map, right] = [await box('.left-col'), await box('.map-col'), await box('.right-col')];
  checkEqual([Math.round(left.width), Math.round(right.width)], [240, 300], 'side column widths');
  check(left.x < map.x && map.x < right.x && Math.abs(left.y - map.y) < 1 && Math.abs(map.y - right.y) < 1, 'three columns side by side');
  check((await box('svg.skymap')).width <= 720, 'map at most 720 px');
  mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: join(artifacts, 'page-1400x900.png') });
});

step('narrow layout and screenshot at 900 x 600', async () => {
  await page.setViewportSize({ width: 900, height: 600 });
  const [left, map, right] = [await box('.left-col'), await box('.map-col'), await box('.right-col')];
  check(map.y < left.y && left.y < right.y, 'map, objects, passes from top to bottom');
  check(Math.abs(map.width - left.width) < 1 && Math.abs(left.width - right.width) < 1, 'full-width columns');
  await page.screenshot({ path: join(artifacts, 'page-900x600.png') });
  await page.setViewportSize({ width: 1400, height: 900 });
});

step('banner while the backend is down, gone when it returns', async () => {
  await backend.stop();
  await eventually(async () => (await count('main > div.err')) && (await text('main > div.err')) === 'stream disconnected — reconnecting…', 'banner', 15000);
  check((await count('svg.skymap g.stars circle')) > 0, 'map keeps the last snapshot');
  await backend.start();
  await eventually(async () => (await count('main > div.err')) === 0, 'banner removed', 30000);
});

step('any other path shows the error view', async () => {
  const other = await context.newPage();
  await other.goto(`${ORIGIN}/index.html`);
  await other.locator('h1').waitFor();
  checkEqual([await other.locator('h1').textContent(), await other.locator('p').textContent()], ['404', 'Not found: /index.html'], 'error view');
  await other.close();
});

async function measure(label, snapshots) {
  await page.goto('about:blank');
  await openPage();
  await eventually(async () => (await stats()).firstFrameMs !== null, 'first snapshot on screen', 60000);
  // Snapshots under the tracer: thread time of the renderer's main thread.
  const startEvents = (await stats()).events;
  const trace = await traceMainThread(context, page, () =>
    page.evaluate((target) => window.__corvaneSkyWait(target), startEvents + snapshots));
  const s = await stats();
  const later = s.applies.slice(1).map((a) => a.totalMs).sort((a, b) => a - b);
  const sky = [...trace.skyTasksMs].sort((a, b) => a - b);
  figures.push({
    label,
    stars: await count('svg.skymap g.stars circle'),
    wallMedianMs: later[Math.floor(later.length / 2)],
    firstFrameMs: s.firstFrameMs,
    applyCpuMs: sky[Math.floor(sky.length / 2)] ?? NaN,
    perSnapshotCpuMs: trace.totalMs / Math.max(1, (s.events - startEvents)),
    workerCpuMs: trace.workerMs / Math.max(1, (s.events - startEvents)),
    via: s.via,
  });
}

// Figures only, never a pass/fail: wall-clock times depend on the machine's load.
step('performance with the shipped catalogue', async () => {
  await measure('shipped catalogue', 5);
  checkEqual(figures.at(-1).via, 'worker', 'stream read by');
});

step('performance with all Hipparcos stars (for information)', async () => {
  await backend.stop();
  await backend.start({ CORVANE_STAR_CATALOG: join(testData, 'stars', 'hipparcos_all.json') });
  await waitForElementSets();
  await measure('hipparcos_all.json', 3);
});

step('no script errors on the page', async () => {
  checkEqual(pageErrors, [], 'page errors');
});

let failed = [];
try {
  failed = await runSteps();
} finally {
  await context.close().catch(() => {});
  await backend.stop().catch(() => {});
  elements.child.kill('SIGTERM');
}

console.log(`performance (Chromium main thread; budget 30 ms per snapshot, 500 ms to first paint; load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}):`);
for (const f of figures) {
  console.log(`  ${f.label}: ${f.stars} stars on the map`);
  console.log(`    snapshot apply (parse, update, DOM patch), thread time: median ${f.applyCpuMs.toFixed(1)} ms`);
  console.log(`    all main-thread work per snapshot (with style, layout, paint), thread time: ${f.perSnapshotCpuMs.toFixed(1)} ms`);
  console.log(`    stream read by the ${f.via}; worker thread time per snapshot: ${f.workerCpuMs.toFixed(1)} ms`);
  console.log(`    wall clock: apply median ${f.wallMedianMs.toFixed(1)} ms; first paint after the first snapshot ${f.firstFrameMs.toFixed(1)} ms`);
}
if (failed.length) {
  console.log(`e2e: FAILED (server log: ${join(tmp, 'server.log')})`);
  process.exit(1);
}
rmSync(tmp, { recursive: true, force: true });
console.log('e2e: all steps passed');
