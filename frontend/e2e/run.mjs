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
import { coldStart } from './cold-start.mjs';
import { Backend, ORIGIN, backendEnv, browserOptions, getJson, nightSite, putObserver, startElementServer } from './processes.mjs';
import { check, CheckError, checkEqual, eventually, runSteps, step } from './harness.mjs';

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
const backend = new Backend(serverBinary, ['--static', join(frontendDir, 'build'), ...serverArgs],
  backendEnv(tmp, elements, APP_VERSION), join(tmp, 'server.log'));
const context = await chromium.launchPersistentContext(join(tmp, 'profile'), browserOptions);
await context.addInitScript({ path: join(here, 'instrument.js') });
const page = context.pages()[0] ?? (await context.newPage());
const requests = [];
page.on('request', (r) => requests.push(r.url().slice(ORIGIN.length)));
// The last pass list and Tonight list the page itself was sent: what it shows is compared with
// these, not with a later request whose answer may differ (a pass under way, a window moved on).
const answers = new Map();
page.on('response', async (r) => {
  const path = r.url().slice(ORIGIN.length);
  const route = /^\/api\/v1\/passes\/[^/?]+\?/.test(path) ? 'passes' : path.startsWith('/api/v1/tonight') ? 'tonight' : null;
  if (!route || !r.ok()) return;
  try {
    answers.set(route, await r.json());
  } catch {
    // a page that went away meanwhile
  }
});
/** Whether a pass has not set yet; the page drops those that have. */
const stillToCome = (p) => Date.parse(p.set_utc ?? p.rise_utc) + (p.set_utc ? 0 : p.duration_s * 1000) >= Date.now();
/** The page looks at its clock again, as when its window comes back. */
const pageClockNow = () => page.evaluate(() => window.dispatchEvent(new Event('focus')));
const pageErrors = [];
page.on('pageerror', (e) => pageErrors.push(String(e)));

const text = (selector) => page.locator(selector).first().textContent();
const count = (selector) => page.locator(selector).count();
const statusLine = () => text('header .sub');
const stats = () => page.evaluate(() => window.__corvaneSky);
const box = (selector) => page.locator(selector).first().boundingBox();
const figures = [];
// Bytes of snapshot events the page has received so far (the harness keeps their lengths).
const streamBytes = () => page.evaluate(() => window.__corvaneSky.bytes);

// The stars are pixels on a canvas; the canvas says how many it holds.
const STAR_CANVAS = 'canvas.sky-stars';
const drawnStars = async () => Number(await page.getAttribute(STAR_CANVAS, 'data-stars'));
const starsUp = async () => Number(await page.getAttribute(STAR_CANVAS, 'data-up'));

// The page draws the brighter stars first and the whole sky once its catalogue is in.
async function openPage() {
  await page.goto(`${ORIGIN}/`);
  await eventually(async () => (await drawnStars()) > 0 && (await stats()).wholeSkyMs !== null, 'the whole sky on the map', 60000);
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
  // The start request can put the first stars on the map before the stream's first event.
  await eventually(async () => (await stats()).events >= 1, 'a sky event arrived', 30000);
  // The list's stars follow the whole sky's paint.
  await eventually(async () => (await count('.obj-panel .name.star')) > 0, 'stars in the list', 10000);
  // Headings and rows are read in one task, so a snapshot arriving in between cannot split them.
  const { headings, starRows, sats } = await page.evaluate(() => ({
    headings: [...document.querySelectorAll('.obj-panel h3')].map((h) => h.textContent),
    starRows: document.querySelectorAll('.obj-panel .name.star').length,
    sats: document.querySelectorAll('svg.skymap g.sat').length,
  }));
  check(headings[0] === 'Celestial Bodies', `first group heading ${headings[0]}`);
  const starHeading = headings.find((h) => h.startsWith('Stars ('));
  check(starHeading, `a stars group in ${headings}`);
  const [up, drawn] = [await starsUp(), await drawnStars()];
  checkEqual(starHeading, `Stars (${starRows})`, 'star heading counts the rows');
  // Daylight hides the fainter stars; above the horizon are about half the catalogue.
  check(up > 1000 && up <= 8874 && drawn >= 1 && drawn <= up, `map stars: ${drawn} drawn of ${up} up`);
  check(starRows >= 1 && starRows < up, `the list holds the brighter stars only: ${starRows} rows of ${up}`);
  const satHeading = headings.find((h) => h.startsWith('Satellites ('));
  if (satHeading) checkEqual(satHeading, `Satellites (${sats})`, 'satellites on map and list');
  check((await count('svg.skymap g.body')) >= 1 || (await count('.obj-panel .name[class*="body-"]')) >= 1, 'bodies shown');
  // In the observer's zone (Atlanta's), with its abbreviation.
  check(/^updated \d{1,2}:\d{2}:\d{2} [AP]M E[DS]T$/.test(await text('.map-col .ts')), `updated line ${await text('.map-col .ts')}`);
});

step('status line shows observer and counts', async () => {
  const line = await statusLine();
  const m = STATUS_RE.exec(line);
  check(m, `status line "${line}"`);
  checkEqual([m[1], m[2], m[3], m[4]], ['Atlanta, GA', '33.7490', '-84.3880', '80'], 'observer and element count');
  const sky = await getJson('/api/v1/sky');
  check(Math.abs(Number(m[6]) - sky.stars.length) < 200, `stars up ${m[6]} vs ${sky.stars.length}`);
});

step('element age, and Refresh now just after a download', async () => {
  const age = await eventually(async () => (await count('.element-status .age')) && text('.element-status .age'), 'element age');
  check(/^elements (under 1 min|\d+ min) old$/.test(age), `age line "${age}"`);
  checkEqual(await count('.element-status .failure'), 0, 'failure lines');
  checkEqual(await count('.element-status .warning'), 0, 'warnings');
  // The first download began moments ago: the press starts nothing and says why.
  await page.click('.element-status button.refresh');
  const note = await eventually(async () => (await count('.element-status .note')) && text('.element-status .note'), 'refresh note');
  check(/^nothing started: a download began (less than a minute|\d+ minutes?) ago/.test(note), `note "${note}"`);
  check(requests.includes('/api/v1/elements/refresh'), 'refresh request');
  const doc = await getJson('/api/v1/elements');
  checkEqual([doc.sets.length, doc.sources.map((s) => s.source)], [80, ['group:visual']], 'element document');
});
const LOCATION = '.panel input[role="combobox"]';

step('ZIP lookup then Save changes the header and the next snapshot', async () => {
  await page.click('.panel h2');
  await page.fill(LOCATION, '30303');
  await page.press(LOCATION, 'Enter');
  await eventually(async () => (await page.inputValue('.panel label:nth-child(2) input')) === 'ZIP 30303', 'name from the ZIP table');
  checkEqual(await page.inputValue('.panel label:nth-child(3) input'), '33.7528', 'latitude field');
  checkEqual(await page.inputValue('.panel label:nth-child(4) input'), '-84.3902', 'longitude field');
  checkEqual(await page.inputValue('.panel label:nth-child(5) input'), '0', 'elevation field');
  check((await statusLine()).startsWith('Atlanta, GA · '), 'header unchanged before Save');
  check(requests.includes('/zipcodes.json'), 'ZIP table requested');
  const passRequests = () => requests.filter((r) => r.startsWith('/api/v1/passes/ISS?')).length;
  const passesBefore = passRequests();
  await page.click('.panel .save');
  await eventually(async () => (await statusLine()).startsWith('ZIP 30303 · 33.7528°, -84.3902°'), 'header after Save', 3000);
  check(await page.locator('.panel .summary').isVisible(), 'panel collapsed after Save');
  const before = (await stats()).events;
  await eventually(async () => (await stats()).events > before, 'next snapshot', 8000);
  checkEqual(await page.evaluate(() => window.__corvaneLastObserver()), { name: 'ZIP 30303', latitude_deg: 33.7528, longitude_deg: -84.3902, elevation_m: 0.0 }, 'next snapshot observer');
  check(STATUS_RE.test(await statusLine()), 'status line after the next snapshot');
  // The pass list is the new observer's: asked for again once the snapshot shows the new place.
  await eventually(async () => passRequests() > passesBefore, 'passes asked for again for the new observer', 8000);
});

step('Save of a field that cannot be sent is refused on the page; a pasted minus sign is read', async () => {
  const sent = [];
  const listen = (r) => r.method() === 'PUT' && sent.push(r.url());
  page.on('request', listen);
  const puts = () => sent.length;
  const before = 0;
  await page.click('.panel h2');
  for (const [value, message] of [['95', 'Latitude must be between −90° and 90°'], ['', 'Latitude is empty: type a number such as 33.749']]) {
    await page.fill('.panel label:nth-child(3) input', value);
    await page.click('.panel .save');
    await eventually(async () => (await page.locator('.panel .err').count()) && (await text('.panel .err')) === message, `message "${message}"`);
  }
  check(await page.locator('.panel .hint').isVisible(), 'panel stays open');
  checkEqual(puts(), before, 'nothing sent');
  check((await statusLine()).startsWith('ZIP 30303'), 'header unchanged by a refused save');
  await page.fill('.panel label:nth-child(3) input', '33.7528');
  await page.fill('.panel label:nth-child(4) input', '\u221284.3902');
  await page.press('.panel label:nth-child(4) input', 'Enter');
  await eventually(async () => puts() > before, 'saved with Enter');
  page.off('request', listen);
  checkEqual((await getJson('/api/v1/observer')).longitude_deg, -84.3902, 'west longitude kept');
});

step('an observer changed elsewhere shows in the editor, and a stale Save asks first', async () => {
  const put = (o) => fetch(`${ORIGIN}/api/v1/observer`, { method: 'PUT', headers: { 'content-type': 'application/json' }, body: JSON.stringify(o) });
  await put({ name: 'Elsewhere', latitude_deg: 40.7128, longitude_deg: -74.006, elevation_m: 10 });
  await eventually(async () => (await text('.panel .loc-name')) === 'Elsewhere', 'summary follows the other window', 8000);
  await page.click('.panel h2');
  checkEqual(await page.inputValue('.panel label:nth-child(3) input'), '40.7128', 'editor shows it');
  await page.fill('.panel label:nth-child(5) input', '12');
  await put({ name: 'Third', latitude_deg: 51.5, longitude_deg: -0.12, elevation_m: 20 });
  await eventually(async () => (await statusLine()).startsWith('Third · '), 'header follows', 8000);
  await page.click('.panel .save');
  check((await text('.panel .err')).startsWith('The location was changed elsewhere to Third'), 'stale Save asks first');
  checkEqual((await getJson('/api/v1/observer')).name, 'Third', 'nothing overwritten');
  await page.click('.panel .save');
  await eventually(async () => (await getJson('/api/v1/observer')).name === 'Elsewhere', 'second Save replaces it');
  // Back to the place the later steps expect.
  await put({ name: 'ZIP 30303', latitude_deg: 33.7528, longitude_deg: -84.3902, elevation_m: 0 });
  await eventually(async () => (await text('.panel .loc-name')) === 'ZIP 30303', 'back at ZIP 30303', 8000);
});

step('passes for ISS over 14 and 30 days', async () => {
  const meta = '.pass-panel .meta';
  const m14 = await eventually(async () => (await count(meta)) && text(meta), '14-day passes');
  check(requests.includes('/api/v1/passes/ISS?days=14&min_alt=10'), 'start request');
  check(/^\d+ passes above 10°$/.test(m14), `count line ${m14}`);
  checkEqual(await text('.pass-panel h2.sat-name'), 'ISS (ZARYA) Passes', 'heading');
  const setAge = (await text('.pass-panel .set-age')).trim();
  check(/^#25544 · elements (under 1 min|\d+ (min|h)) old$/.test(setAge), `set age "${setAge}"`);
  const n14 = await count('.pass-panel .pass');
  checkEqual(m14, `${n14} passes above 10°`, 'count line matches cards');
  check(n14 > 0, 'ISS passes within 14 days');
  // The day only when the pass is not today.
  const first = await text('.pass-panel .pass .time');
  check(/^([A-Z][a-z]{2}, [A-Z][a-z]{2} \d{1,2} )?\d{2}:\d{2} [AP]M E[DS]T$/.test(first), `time line ${first}`);
  const times = await text('.pass-panel .pass .times');
  check(/^peak \d{2}:\d{2} [AP]M · set \d{2}:\d{2} [AP]M$/.test(times), `peak and set ${times}`);
  const peaks = await page.locator('.pass-panel .pass .dir span').allTextContents();
  check(peaks.length > 0 && peaks.every((p) => /^\d+\.\d°$/.test(p)), `peak altitudes with one decimal: ${peaks.slice(0, 3)}`);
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
  for (const name of ['ISS', 'HST', 'GOES', 'SL-8', 'ISS (ZARYA) · 25544']) check(options.includes(name), `option ${name}`);
  check([...options].sort().join() === options.join(), 'options sorted');
  checkEqual(await count('.picker input'), 1, 'one search field');
  await page.fill('.picker input.search', 'sl-');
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
  // By catalogue number.
  await page.click('.pass-panel h2.sat-name');
  await page.fill('.picker input.search', '48274');
  checkEqual(await page.locator('.sat-option').allTextContents(), ['TIANHE · 48274'], 'found by number');
  await page.click('.sat-option:text-is("TIANHE · 48274")');
  await eventually(async () => requests.includes('/api/v1/passes/%2348274?days=30&min_alt=10'), 'request by number');
  await eventually(async () => (await text('.pass-panel h2.sat-name')) === 'TIANHE Passes' && (await count('.pass-panel .status')) === 0, 'TIANHE by number', 30000);
  await page.click('.pass-panel h2.sat-name');
  await page.keyboard.press('Escape');
  checkEqual(await count('.picker'), 0, 'Escape closes the picker');
  await page.click('.pass-panel h2.sat-name');
  await page.click('.sat-option:text-is("ISS")');
  await eventually(async () => (await count('.pass-panel .meta')) > 0, 'back to ISS', 30000);
});

async function putSettings(update) {
  const res = await fetch(`${ORIGIN}/api/v1/settings`, {
    method: 'PUT',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(update),
  });
  if (!res.ok) throw new Error(`settings update: status ${res.status} ${await res.text()}`);
}

const firstPassTime = () => text('.pass-panel .pass .time');
const placeChips = () => page.locator('.places .use').allTextContents();
const unfocus = () => page.evaluate(() => (document.activeElement instanceof HTMLElement ? document.activeElement.blur() : undefined));

step('place search finds São Paulo from "sao p"; times follow its zone; the zone choice is kept', async () => {
  await page.click('.panel h2');
  await page.fill(LOCATION, 'sao p');
  await eventually(async () => (await page.locator('[role="option"] .label').first().textContent()) === 'São Paulo, São Paulo, BR', 'São Paulo first in the list');
  check(requests.some((r) => r.startsWith('/api/v1/places/search?q=sao%20p')), 'search request');
  checkEqual(await page.getAttribute(LOCATION, 'aria-expanded'), 'true', 'list open');
  await page.press(LOCATION, 'ArrowDown');
  checkEqual(await page.getAttribute(LOCATION, 'aria-activedescendant'), 'place-options-0', 'first option active');
  await page.press(LOCATION, 'Enter');
  checkEqual(await page.inputValue('.panel label:nth-child(2) input'), 'São Paulo, São Paulo', 'name field');
  await page.click('.panel .save');
  await eventually(async () => (await statusLine()).startsWith('São Paulo, São Paulo · -23.5'), 'header after Save');
  checkEqual((await getJson('/api/v1/observer')).time_zone, 'America/Sao_Paulo', 'zone stored with the observer');
  await eventually(async () => /\d{2}:\d{2} [AP]M GMT-3$/.test(await firstPassTime()), "pass times in São Paulo's zone");
  check(/ GMT-3$/.test(await text('.map-col .ts')), 'updated line in the same zone');

  await page.selectOption('.zone-choice select', 'utc');
  await eventually(async () => / UTC$/.test(await firstPassTime()), 'pass times in UTC');
  checkEqual((await getJson('/api/v1/settings')).time_zone_display, 'utc', 'choice stored');
  await openPage();
  checkEqual(await page.inputValue('.zone-choice select'), 'utc', 'choice kept after a reload');
  await eventually(async () => / UTC$/.test((await firstPassTime()) ?? ''), 'pass times in UTC after a reload', 30000);
  await page.selectOption('.zone-choice select', 'observer');
  await eventually(async () => / GMT-3$/.test(await firstPassTime()), "pass times in the observer's zone again");
});

step('saved places: save this place, switch with one click, rename, delete', async () => {
  await page.click('.places .add');
  await page.fill('input[aria-label="Name of the new place"]', 'Home SP');
  await page.press('input[aria-label="Name of the new place"]', 'Enter');
  await eventually(async () => (await placeChips()).join() === 'Home SP', 'the saved place');
  checkEqual((await getJson('/api/v1/places/saved')).places.map((p) => [p.name, p.time_zone]), [['Home SP', 'America/Sao_Paulo']], 'saved with its zone');

  // Coordinates typed directly: the zone is looked up where they point.
  await page.click('.panel h2');
  await page.fill(LOCATION, '-33.87, 151.21');
  await page.press(LOCATION, 'Enter');
  await page.click('.panel .save');
  await eventually(async () => (await statusLine()).startsWith('-33.8700°, 151.2100° · '), 'header on the typed coordinates');
  checkEqual((await getJson('/api/v1/observer')).time_zone, 'Australia/Sydney', 'zone of the typed coordinates');
  await eventually(async () => / AE[DS]T$/.test(await firstPassTime()), "pass times in Sydney's zone");

  await page.click('.places .use:text-is("Home SP")');
  await eventually(async () => (await statusLine()).startsWith('Home SP · '), 'switched by one click');
  checkEqual(await page.getAttribute('.places .use:text-is("Home SP")', 'aria-pressed'), 'true', 'the place shown as current');
  await eventually(async () => / GMT-3$/.test(await firstPassTime()), "pass times in the place's zone");

  await page.click('.places button:text-is("Edit places")');
  await page.click('[aria-label="Rename Home SP"]');
  await page.fill('input[aria-label="New name for Home SP"]', 'Casa');
  await page.press('input[aria-label="New name for Home SP"]', 'Enter');
  await eventually(async () => (await placeChips()).join() === 'Casa', 'renamed');
  checkEqual((await getJson('/api/v1/places/saved')).places.map((p) => p.name), ['Casa'], 'stored under the new name only');
  await page.click('[aria-label="Delete Casa"]');
  await eventually(async () => (await placeChips()).length === 0, 'deleted');
  checkEqual((await getJson('/api/v1/places/saved')).places, [], 'nothing saved');
});

step('night mode: key N and the header button, not while typing, kept after a reload', async () => {
  await unfocus();
  await page.keyboard.press('n');
  const night = () => page.evaluate(() => document.documentElement.classList.contains('night'));
  check(await night(), 'N switches it on');
  check((await page.evaluate(() => getComputedStyle(document.documentElement).filter)).includes('night-red'), 'the red filter over the whole page');
  await eventually(async () => (await getJson('/api/v1/settings')).night_mode === true, 'stored');
  mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: join(artifacts, 'night-mode.png') });
  // No green or blue light is left anywhere on the screen.
  const colours = await page.evaluate(async (png) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    [canvas.width, canvas.height] = [image.width, image.height];
    const g = canvas.getContext('2d');
    g.drawImage(image, 0, 0);
    const data = g.getImageData(0, 0, image.width, image.height).data;
    let maxRed = 0;
    let maxOther = 0;
    for (let i = 0; i < data.length; i += 4) {
      maxRed = Math.max(maxRed, data[i]);
      maxOther = Math.max(maxOther, data[i + 1], data[i + 2]);
    }
    return { maxRed, maxOther };
  }, (await page.screenshot()).toString('base64'));
  check(colours.maxRed > 150 && colours.maxOther <= 8, `red on black: ${JSON.stringify(colours)}`);

  await page.click('.panel h2');
  await page.fill(LOCATION, '');
  await page.type(LOCATION, 'n');
  check(await night(), 'typing N in a field leaves it on');
  await page.fill(LOCATION, '');
  await page.click('.panel h2');
  await openPage();
  check(await night(), 'still on after a reload');
  checkEqual(await page.getAttribute('.night-toggle', 'aria-pressed'), 'true', 'header button pressed');
  await page.click('.night-toggle');
  check(!(await night()), 'the header button switches it off');
  await eventually(async () => (await getJson('/api/v1/settings')).night_mode === false, 'stored off');
});

step('Add to calendar: the list as shown, and one pass', async () => {
  await eventually(async () => (await count('.pass-panel .pass')) > 0 && (await count('.pass-panel .status')) === 0, 'pass cards', 30000);
  const days = (await text('.pass-panel .days button.active')).replace('d', '');
  const href = await page.getAttribute('.pass-panel a.calendar', 'href');
  checkEqual(href, `/api/v1/passes/ISS%20(ZARYA)/calendar.ics?days=${days}&min_alt=10&visible_only=false&alarm_min=10`, 'list link');
  const res = await fetch(`${ORIGIN}${href}`);
  checkEqual(res.headers.get('content-type'), 'text/calendar; charset=utf-8', 'calendar type');
  const ics = await res.text();
  const events = ics.split('BEGIN:VEVENT').length - 1;
  checkEqual(events, await count('.pass-panel .pass'), 'one event per card');
  check(ics.includes('TRIGGER:-PT10M'), 'alarm 10 minutes ahead');

  await page.locator('.pass-panel .pass').nth(1).click();
  const rise = (await getJson(`/api/v1/passes/ISS?days=${days}&min_alt=10`)).passes[1].rise_utc;
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('.pass-panel .pass.chosen button.calendar')]);
  const one = readFileSync(await download.path(), 'utf8');
  checkEqual(one.split('BEGIN:VEVENT').length - 1, 1, 'one event in the pass calendar');
  const start = /\r\nDTSTART:(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})Z\r\n/.exec(one);
  check(start && Math.abs(Date.UTC(+start[1], start[2] - 1, +start[3], +start[4], +start[5], +start[6]) - Date.parse(rise)) < 60000,
    `the event of the pass rising ${rise}: ${start?.[0]}`);
  check(one.startsWith('BEGIN:VCALENDAR\r\n') && one.endsWith('END:VCALENDAR\r\n'), 'a whole calendar');
  await page.keyboard.press('Escape');
});

step('watch star stores the satellite', async () => {
  checkEqual(await page.getAttribute('.watch-star', 'aria-pressed'), 'false', 'not watched at first');
  await page.click('.watch-star');
  await eventually(async () => (await page.getAttribute('.watch-star', 'aria-pressed')) === 'true', 'star on');
  checkEqual((await getJson('/api/v1/settings')).watched, [{ name: 'ISS (ZARYA)', norad_id: 25544 }], 'watched stored');
  await page.click('.watch-star');
  await eventually(async () => (await getJson('/api/v1/settings')).watched.length === 0, 'unwatched');
});

// The element sets are re-dated to now, so where the ISS can be seen tonight depends on the
// day the suite runs. The backend is asked, site by site from a fixed list, until one has a
// visible ISS pass rising at least five minutes from now; the page is then checked against
// that site. What is visible where is the core's business, tested there against an
// independent account; here the page must show what the backend says.
let sight = null; // { site, tonight entry, index of its card in the pass list }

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
  // The list the page was sent, less the passes that have set since, and the card of the pass in it.
  await pageClockNow();
  const shown = () => (answers.get('passes')?.passes ?? []).filter(stillToCome);
  await eventually(async () => (await count('.pass-panel .pass')) === shown().length, 'a card for each pass the page was sent');
  sight.passes = shown();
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
  // The list the page was sent, less the passes that have set since; and the entry of the pass in it.
  await pageClockNow();
  const sent = () => (answers.get('tonight')?.passes ?? []).filter(stillToCome);
  await eventually(async () => (await count('.tonight-panel .tonight-pass')) === sent().length, 'an entry for each pass the page was sent');
  const tonight = sent();
  const index = tonight.findIndex((p) => p.satellite === 'ISS (ZARYA)' && secondsApart(p.rise_utc, sight.entry.rise_utc) < 60);
  check(index >= 0, `tonight lists the pass rising ${sight.entry.rise_utc}`);
  const entry = page.locator('.tonight-panel .tonight-pass').nth(index);
  // Where it appears may take one more request, for a pass that comes out of the shadow.
  const shape = /\d{2}:\d{2} [AP]M \S+ \d+m\d{2}s ISS \(ZARYA\) from [NESW]{1,2} · up to [\d.]+°/;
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

step('a watched satellite\'s coming pass shows an alert notice', async () => {
  check(sight, 'a site was found');
  // With a day's warning the visible pass found above is due at once.
  await putSettings({ alert_lead_min: 1440 });
  await page.click('.right-col [role="tab"]:has-text("Passes")');
  await page.click('.watch-star');
  await eventually(async () => (await count('.alert-notice')) > 0, 'an alert notice', 30000);
  check(/^ISS \(ZARYA\) (rises in 1440 minutes|is rising now)$/.test(await text('.alert-notice strong')), `notice ${await text('.alert-notice strong')}`);
  // Every visible pass of the coming day is due: the first notice goes, the others stay.
  const first = await text('.alert-notice span');
  await page.click('.alert-notice button');
  check(!(await page.locator('.alert-notice span').allTextContents()).includes(first), `dismissed: ${first}`);
  await page.click('.watch-star');
  await putSettings({ alert_lead_min: 10 });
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

// Keyboard stops that showed no focus ring, by their opening tag.
const ringless = new Set();

/** Presses Tab (Shift+Tab with `back`) until the focus is on `selector`, noting every stop without a ring. */
async function tabTo(selector, { back = false, limit = 150 } = {}) {
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press(back ? 'Shift+Tab' : 'Tab');
    const at = await page.evaluate((sel) => {
      const e = document.activeElement;
      if (!e || e === document.body) return null;
      const style = getComputedStyle(e);
      return {
        match: e.matches(sel),
        ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0,
        tag: e.outerHTML.slice(0, e.outerHTML.indexOf('>') + 1),
      };
    }, selector);
    if (at && !at.ring) ringless.add(at.tag);
    if (at?.match) return;
  }
  throw new CheckError(`Tab never reached ${selector}`);
}

const focused = (selector) => page.evaluate((sel) => !!document.activeElement?.matches(sel), selector);

step('the keyboard alone reaches and works every control, each with a visible focus ring', async () => {
  await page.evaluate(() => {
    document.activeElement?.blur();
    window.scrollTo(0, 0);
  });
  // The about screen: opened from the title, closed with Escape, the focus back on the title.
  await tabTo('h1.title-click button');
  await page.keyboard.press('Enter');
  await page.locator('.overlay').waitFor();
  check(await focused('.overlay-content'), 'the about screen takes the keyboard');
  await page.keyboard.press('Tab');
  check(await focused('.overlay-content a'), 'Tab walks its links');
  await page.keyboard.press('Escape');
  await page.locator('.overlay').waitFor({ state: 'detached' });
  check(await focused('h1.title-click button'), 'the focus is back on the title');

  // The observer editor: open, walk its fields to Save, close again.
  await tabTo('.panel h2 button');
  await page.keyboard.press('Enter');
  await page.locator('.panel .hint').waitFor();
  await tabTo('.panel .save');
  await tabTo('.panel h2 button', { back: true });
  await page.keyboard.press(' ');
  await page.locator('.panel .summary').waitFor();

  // The satellite picker: open, type, take the name, Escape.
  await tabTo('.pass-panel h2.sat-name button');
  await page.keyboard.press('Enter');
  await page.locator('.picker input.search').waitFor();
  check(await focused('.picker input.search'), 'the picker opens in its search field');
  await page.keyboard.type('TIANHE');
  await page.keyboard.press('Enter');
  await eventually(async () => (await text('.pass-panel h2.sat-name')) === 'TIANHE Passes', 'TIANHE chosen by keyboard', 30000);
  check(await focused('.pass-panel h2.sat-name button'), 'the focus stays on the panel');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Escape');
  checkEqual(await count('.picker'), 0, 'Escape closes the picker');
  await page.keyboard.press('Enter');
  await page.keyboard.type('ISS');
  await tabTo('.sat-option');
  const option = await page.evaluate(() => document.activeElement.textContent);
  await page.keyboard.press('Enter');
  await eventually(async () => (await text('.pass-panel h2.sat-name')) !== 'TIANHE Passes', `${option} chosen by keyboard`, 30000);

  // The day range and a pass card.
  const shorter = !(await page.locator('.pass-panel .days button[data-days="14"]').evaluate((b) => b.classList.contains('active')));
  const days = shorter ? 14 : 30;
  await tabTo(`.pass-panel .days button[data-days="${days}"]`);
  await page.keyboard.press('Enter');
  await eventually(async () => (await text('.pass-panel .days button.active')) === `${days}d`, `${days}d by keyboard`);
  await eventually(async () => (await count('.pass-panel .pass')) > 0, 'passes listed', 30000);
  await tabTo('.pass-panel .pass');
  await page.keyboard.press('Enter');
  await eventually(async () => (await count('.pass-panel .pass.chosen')) === 1, 'pass chosen by keyboard');
  await page.keyboard.press('Escape');
  await tabTo(`.pass-panel .days button[data-days="${44 - days}"]`, { back: true });
  await page.keyboard.press(' ');
  await eventually(async () => (await text('.pass-panel .days button.active')) === `${44 - days}d`, 'day range back by keyboard');
  checkEqual([...ringless], [], 'controls without a focus ring');
});

// The map's projection, as the page draws it (map view): client coordinates of a place.
async function mapPoint(altitude_deg, azimuth_deg) {
  const b = await box('svg.skymap');
  const rho = 320 * (1 - altitude_deg / 90);
  const theta = ((azimuth_deg - 90) * Math.PI) / 180;
  return { x: b.x + ((360 + rho * Math.cos(theta)) * b.width) / 720, y: b.y + ((360 + rho * Math.sin(theta)) * b.height) / 720 };
}

const blur = () => page.evaluate(() => document.activeElement?.blur());
const shownAt = async () => /showing (\d{4}-\d{2}-\d{2} \d{2}:\d{2}) — not live$/.exec((await statusLine()).replace(/\s+/g, ' '))?.[1] ?? null;
// Whether the backend serves the catalogue (and so the sky at any instant).
const servesCatalogue = async () => (await fetch(`${ORIGIN}/api/v1/stars/catalog`, { method: 'HEAD' })).ok;

/** Hovers the brightest star well up (or, by day, a body) and checks the info box. */
async function checkHover(what) {
  const sky = await getJson('/api/v1/sky?precise=1');
  const sun = sky.celestials.find((c) => c.body === 'Sun');
  let target;
  if (sun && sun.altitude_deg > -6) {
    // By day only the brightest stars are drawn; the Sun itself is the sure target.
    const body = sky.celestials.find((c) => c.altitude_deg > 5);
    target = { name: body.body, kind: 'body', altitude_deg: body.altitude_deg, azimuth_deg: body.azimuth_deg };
  } else {
    const star = sky.stars.filter((st) => st.altitude_deg > 20 && st.name).sort((a, b) => a.mag - b.mag)[0];
    target = { name: star.name, kind: 'star', mag: star.mag, altitude_deg: star.altitude_deg, azimuth_deg: star.azimuth_deg };
  }
  const at = await mapPoint(target.altitude_deg, target.azimuth_deg);
  await page.mouse.move(at.x, at.y);
  await eventually(async () => (await count('.hover-info')) === 1, `hover info over ${target.name} (${what})`, 5000);
  checkEqual([await text('.hover-info .name'), await text('.hover-info .kind')], [target.name, target.kind], `hover info (${what})`);
  if (target.kind === 'star') check((await text('.hover-info .mag')) === `mag ${target.mag.toFixed(2)}`, `hover magnitude ${await text('.hover-info .mag')}`);
  check(/^alt -?\d+\.\d° · az \d+\.\d° [NESW]{1,2}$/.test(await text('.hover-info .where')), `hover place ${await text('.hover-info .where')}`);
  await page.mouse.move(5, 5);
  await eventually(async () => (await count('.hover-info')) === 0, 'hover info gone', 5000);
}

step('hovering a star or body shows its name, magnitude and place', async () => {
  await checkHover('shipped catalogue');
});

step('time control: set a time, step, play, back to Now', async () => {
  const field = page.locator('.time-bar input.when');
  await field.fill('2026-12-20T21:14');
  await field.press('Enter');
  await blur();
  await eventually(async () => (await shownAt()) === '2026-12-20 21:14', 'status line says not live', 5000);
  check(await page.locator('.time-bar button.now').evaluate((b) => !b.classList.contains('live')), 'Now is offered');
  const keys = [[']', '2026-12-20 21:15'], ['}', '2026-12-20 22:15'], ['>', '2026-12-21 22:15'], ['[', '2026-12-21 22:14']];
  for (const [key, want] of keys) {
    await page.keyboard.press(key);
    await eventually(async () => (await shownAt()) === want, `after ${key}: ${want}`, 5000);
  }
  await page.locator('.time-bar button.step', { hasText: '−1d' }).click();
  await eventually(async () => (await shownAt()) === '2026-12-20 22:14', 'a step by button', 5000);
  checkEqual(await field.inputValue(), '2026-12-20T22:14', 'the field follows the steps');
  if (await servesCatalogue()) {
    // The stream starts again from the shown instant once the steps settle.
    // The field reads in the chosen zone, whose offset is at most 14 hours.
    const near = (t) => t !== null && Math.abs(Date.parse(t) - Date.parse('2026-12-20T22:14:00Z')) <= 14 * 3600e3;
    await eventually(async () => near(await page.evaluate(() => window.__corvaneLastTimestamp())), 'a snapshot of the shown time', 15000);
  }
  mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: join(artifacts, 'time-travel-2026-12-20.png') });

  await page.keyboard.press('3');
  await eventually(async () => {
    const shown = await shownAt();
    return shown !== null && shown >= '2026-12-20 22:24';
  }, 'the clock runs at 600 times real time', 10000);
  await page.keyboard.press('p');
  const paused = await shownAt();
  await page.waitForTimeout(1500);
  checkEqual(await shownAt(), paused, 'paused clock stands still');

  await page.locator('.time-bar button.now').click();
  await eventually(async () => STATUS_RE.test(await statusLine()), 'live status line again', 5000);
  check((await shownAt()) === null, 'not live is gone');
});

step('the catalogue choice is kept in the settings and changes the stars on the map', async () => {
  const select = page.locator('.map-controls .catalog select');
  checkEqual(await select.inputValue(), 'naked_eye', 'the naked-eye catalogue at first');
  await select.selectOption('full');
  await eventually(async () => (await starsUp()) > 40000, 'all Hipparcos stars up', 30000);
  checkEqual((await getJson('/api/v1/settings')).star_catalog, 'full', 'kept in the settings');
  await select.selectOption('naked_eye');
  await eventually(async () => (await starsUp()) < 8874, 'the naked-eye stars again', 30000);
  // No choice kept, as the later steps expect.
  await putSettings({ star_catalog: null });
});

step('constellations toggle; sky view mirrors the map and is remembered', async () => {
  const figuresShown = async () => [await count('svg.sky-base g.figures path'), await count('svg.sky-base g.figures text')];
  await eventually(async () => (await figuresShown())[0] === 1, 'constellation lines', 10000);
  check((await figuresShown())[1] >= 10, `constellation names ${(await figuresShown())[1]}`);
  const toggle = page.locator('.figures-toggle input');
  await toggle.uncheck();
  await eventually(async () => (await figuresShown())[0] === 0, 'lines gone', 5000);
  await toggle.check();
  await eventually(async () => (await figuresShown())[0] === 1, 'lines back', 5000);

  const east = () => page.locator('svg.sky-base g.compass text', { hasText: 'E' }).getAttribute('x');
  checkEqual(await east(), '696', 'map view: east on the right');
  await page.locator('.views button', { hasText: 'Sky view' }).click();
  checkEqual(await east(), '24', 'sky view: east on the left');
  await openPage();
  checkEqual(await east(), '24', 'sky view remembered');
  // Kept in the settings, which the desktop window shares.
  await eventually(async () => (await getJson('/api/v1/settings')).map?.orientation === 'sky', 'sky view in the settings', 5000);
  await page.locator('.views button', { hasText: 'Map view' }).click();
  checkEqual(await east(), '696', 'back to map view');
});

step('search finds a star, a body and a satellite', async () => {
  const find = page.locator('.finder input.find');
  const choose = async (query, label) => {
    await find.fill(query);
    await page.locator('.finder .hit', { hasText: label }).first().click();
    await eventually(async () => (await text('.finder .note'))?.startsWith(label.split(' · ')[0]), `note for ${label}`, 5000);
  };
  await choose('sirius', 'Sirius · HIP 32349');
  await choose('HIP 11767', 'Polaris · HIP 11767');
  await eventually(async () => (await count('.obj-panel .found')) === 1, 'Polaris marked in the list', 5000);
  await eventually(async () => (await count('svg.skymap circle.found-mark')) === 1, 'Polaris marked on the map', 5000);
  await choose('Moon', 'Moon');
  // Satellites are found among those in the snapshot (the ones up now): the highest, which the
  // page's own snapshot, a few seconds older, surely holds too.
  const up = (await getJson('/api/v1/sky')).satellites.sort((a, b) => b.altitude_deg - a.altitude_deg);
  if (up.length) await choose(up[0].name.toLowerCase(), up[0].name);
  await page.keyboard.press('Escape');
  await eventually(async () => (await count('svg.skymap circle.found-mark')) === 0, 'Escape clears the find', 5000);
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
  await page.evaluate(() => window.scrollTo(0, 0));
  const [left, map, right] = [await box('.left-col'), await box('.map-col'), await box('.right-col')];
  check(map.y < left.y && Math.abs(left.y - right.y) < 1 && left.x < right.x, 'the map, then objects and passes side by side');
  check(right.y < 1900, `passes within reach (${Math.round(right.y)} px down)`);
  // No scroll box may be taller than the window: it would hold the wheel with no way past it.
  const traps = await page.evaluate(() =>
    [...document.querySelectorAll('*')]
      .filter((e) => ['auto', 'scroll'].includes(getComputedStyle(e).overflowY) && e.scrollHeight > e.clientHeight)
      .filter((e) => e.getBoundingClientRect().height > window.innerHeight)
      .map((e) => e.className),
  );
  checkEqual(traps, [], 'scroll boxes taller than the window');
  await page.screenshot({ path: join(artifacts, 'page-900x600.png') });
  await page.setViewportSize({ width: 1400, height: 900 });
});

step('banner while the backend is down, gone when it returns', async () => {
  await backend.stop();
  await eventually(async () => (await count('main > div.err')) && (await text('main > div.err')) === 'stream disconnected — reconnecting…', 'banner', 15000);
  check((await drawnStars()) > 0, 'map keeps the last snapshot');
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

const median = (xs) => {
  const sorted = [...xs].sort((x, y) => x - y);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
};

/**
 * First paint after the first snapshot in a browser with a fresh profile (nothing cached),
 * and the paint of the whole sky; over COLD_RUNS fresh browsers, since one start varies by
 * a few hundred milliseconds on a busy machine. Each start is taken twice: once the browser
 * has finished its own start (the page's cold start alone), and opened as soon as the
 * browser is launched, when its first renderer still competes for the cores.
 */
const COLD_RUNS = 5;
async function coldFirstPaint() {
  const settled = [];
  const atLaunch = [];
  for (let i = 0; i < COLD_RUNS; i++) {
    const run = await coldStart(mkdtempSync(join(tmp, 'cold-')), { settle: true });
    if (!run.settled) console.log('    (a fresh browser was still busy after 10 s; the page was opened anyway)');
    settled.push(run);
    atLaunch.push(await coldStart(mkdtempSync(join(tmp, 'cold-')), { settle: false }));
  }
  const spread = (xs) => ({ median: median(xs), min: Math.min(...xs), max: Math.max(...xs) });
  const figures = (runs) => ({ first: spread(runs.map((r) => r.first)), whole: spread(runs.map((r) => r.whole)) });
  return { settled: figures(settled), atLaunch: figures(atLaunch) };
}

async function measure(label, snapshots) {
  await page.goto('about:blank');
  // Fresh browsers first, while the test's own page is blank: it would share the CPU.
  const cold = await coldFirstPaint();
  await openPage();
  await eventually(async () => (await stats()).firstFrameMs !== null, 'first snapshot on screen', 60000);
  // The steady state: the page's start (its first answers, the collection of the page before
  // it) is over after two more snapshots. Then snapshots under the tracer: thread time of the
  // renderer's main thread.
  await page.evaluate((target) => window.__corvaneSkyWait(target), (await stats()).events + 2);
  // The renderer's heap still holds what the earlier steps' pages left: collected now, so that
  // it is not charged to these snapshots.
  const heap = await context.newCDPSession(page);
  await heap.send('HeapProfiler.collectGarbage');
  await heap.detach();
  const startEvents = (await stats()).events;
  const startStarFrames = (await stats()).starFrames.length;
  const startBytes = await streamBytes();
  const trace = await traceMainThread(context, page, () =>
    page.evaluate((target) => window.__corvaneSkyWait(target), startEvents + snapshots));
  const s = await stats();
  const snapshotsSeen = Math.max(1, s.events - startEvents);
  // Dropped frames are counted over the next snapshots, apart from the trace: the counter
  // asks for every animation frame, which would add work of its own to the figures above.
  await page.evaluate(() => window.__corvaneFrames.start());
  await page.evaluate((target) => window.__corvaneSkyWait(target), s.events + snapshots);
  const frames = await page.evaluate(() => window.__corvaneFrames.stop());
  const framedSnapshots = Math.max(1, (await stats()).events - s.events);
  const later = s.applies.slice(1).map((a) => a.totalMs);
  const starFrames = s.starFrames.slice(startStarFrames);
  figures.push({
    label,
    stars: await drawnStars(),
    wallMedianMs: median(later),
    firstFrameMs: s.firstFrameMs,
    cold,
    applyCpuMs: median(trace.skyTasksMs),
    starCpuMs: median(trace.starTasksMs),
    perSnapshotCpuMs: trace.totalMs / snapshotsSeen,
    kindsPerSnapshot: trace.kindsMs.filter(([, ms]) => ms >= 0.05 * snapshotsSeen).map(([kind, ms]) => `${kind} ${(ms / snapshotsSeen).toFixed(1)}`).join(', '),
    workerCpuMs: trace.workerMs / snapshotsSeen,
    starWorkMs: median(starFrames.map((f) => f.workMs)),
    longTasks: trace.longTasks,
    maxTaskMs: trace.maxTaskMs,
    maxTaskThreadMs: trace.maxTaskThreadMs,
    droppedPerSnapshot: frames.dropped / framedSnapshots,
    streamKbPerSnapshot: ((await streamBytes()) - startBytes) / 1024 / Math.max(1, (await stats()).events - startEvents),
    via: s.via,
  });
}

// Figures only, never a pass/fail: wall-clock times depend on the machine's load.
step('performance with the shipped catalogue', async () => {
  // At night, whatever the hour of the run: the figures are for a whole sky of stars.
  await putObserver(nightSite());
  await eventually(async () => (await getJson('/api/v1/sky')).observer?.name === 'Night site', 'snapshots of the night site');
  await measure('shipped catalogue', 5);
  checkEqual(figures.at(-1).via, 'worker', 'stream read by');
  await page.screenshot({ path: join(artifacts, 'catalogue-naked-eye.png') });
});

step('all Hipparcos stars: drawn, hovered, and the performance', async () => {
  await backend.stop();
  await backend.start({ CORVANE_STAR_CATALOG: join(repoRoot, 'data', 'hipparcos_all.json') });
  await waitForElementSets();
  await measure('hipparcos_all.json', 3);
  const up = await starsUp();
  check(up > 40000 && up <= 118216, `stars up with the full catalogue: ${up}`);
  await page.screenshot({ path: join(artifacts, 'catalogue-full.png') });
  await checkHover('full catalogue');
});

step('time control at 600 times real time with all stars (figures)', async () => {
  await page.keyboard.press('3');
  const before = (await stats()).starFrames.length;
  const started = Date.now();
  const trace = await traceMainThread(context, page, () => page.waitForTimeout(3000));
  const seconds = (Date.now() - started) / 1000;
  const frames = (await stats()).starFrames.slice(before);
  await page.locator('.time-bar button.now').click();
  check(frames.length > 3, `star drawings while playing: ${frames.length}`);
  figures.push({
    label: 'play',
    seconds,
    starFrames: frames.length,
    perFrameCpuMs: trace.totalMs / Math.max(1, frames.length),
    starCpuMs: median(trace.starTasksMs),
    starWorkMs: median(frames.map((f) => f.workMs)),
    maxTaskMs: trace.maxTaskMs,
    maxTaskThreadMs: trace.maxTaskThreadMs,
  });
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

console.log(`performance (Chromium, 1400 x 900; load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}):`);
for (const f of figures) {
  if (f.label === 'play') {
    console.log(`  time control at 600x: ${f.starFrames} star drawings in ${f.seconds.toFixed(1)} s; main-thread thread time per drawing ${f.perFrameCpuMs.toFixed(1)} ms`);
    console.log(`    (star task median ${f.starCpuMs.toFixed(1)} ms, worker ${f.starWorkMs.toFixed(1)} ms; longest main-thread task ${f.maxTaskMs.toFixed(1)} ms wall, ${f.maxTaskThreadMs.toFixed(1)} ms thread)`);
    continue;
  }
  console.log(`  ${f.label}: ${f.stars} stars on the map`);
  console.log(`    snapshot apply (parse, update), thread time: median ${f.applyCpuMs.toFixed(1)} ms; star drawing put on screen: median ${f.starCpuMs.toFixed(1)} ms`);
  console.log(`    all main-thread work per snapshot (with style, layout, paint), thread time: ${f.perSnapshotCpuMs.toFixed(1)} ms`);
  console.log(`      of which, in ms: ${f.kindsPerSnapshot}`);
  console.log(`    tasks over 50 ms: ${f.longTasks}; longest ${f.maxTaskMs.toFixed(1)} ms wall (${f.maxTaskThreadMs.toFixed(1)} ms thread); dropped frames per snapshot ${f.droppedPerSnapshot.toFixed(1)}`);
  console.log(`    stream read by the ${f.via}; worker threads per snapshot ${f.workerCpuMs.toFixed(1)} ms; star engine per drawing ${f.starWorkMs.toFixed(1)} ms`);
  console.log(`    stream ${f.streamKbPerSnapshot.toFixed(1)} KB per snapshot`);
  console.log(`    wall clock: apply median ${f.wallMedianMs.toFixed(1)} ms; first paint after the first snapshot ${f.firstFrameMs.toFixed(1)} ms warm`);
  const range = (r) => `median ${r.median.toFixed(0)} ms (${r.min.toFixed(0)}–${r.max.toFixed(0)})`;
  console.log(`    fresh profile, ${COLD_RUNS} starts each: first paint after the first snapshot ${range(f.cold.settled.first)} in a settled browser, ${range(f.cold.atLaunch.first)} opened as the browser starts`);
  console.log(`      whole sky on the map ${range(f.cold.settled.whole)} settled, ${range(f.cold.atLaunch.whole)} as the browser starts`);
}
if (failed.length) {
  console.log(`e2e: FAILED (server log: ${join(tmp, 'server.log')})`);
  process.exit(1);
}
rmSync(tmp, { recursive: true, force: true });
console.log('e2e: all steps passed');
