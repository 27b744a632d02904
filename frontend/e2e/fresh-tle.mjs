#!/usr/bin/env node
// Gives every element set of a three-line file a new epoch (default: now) and fixes the
// line checksums, so old element sets place their satellites sensibly at the present time.
//
//   node e2e/fresh-tle.mjs IN OUT [--at 2026-04-13T21:00:00Z]

import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

/** Modulo-10 checksum of the first 68 columns: digits count their value, a minus sign 1. */
export function tleChecksum(line) {
  let sum = 0;
  for (const ch of line.slice(0, 68)) {
    if (ch >= '0' && ch <= '9') sum += ch.charCodeAt(0) - 48;
    else if (ch === '-') sum += 1;
  }
  return sum % 10;
}

/** Epoch field (columns 19-32): two-digit year, then day of year with eight decimals. */
export function epochField(date) {
  const year = date.getUTCFullYear();
  const startMs = Date.UTC(year, 0, 1);
  let day = 1 + (date.getTime() - startMs) / 86400000;
  let text = day.toFixed(8);
  // Rounding up to the next whole day must not produce "366.00000000" past the year's end.
  if (text.length > 12) text = (Math.floor(day * 1e8) / 1e8).toFixed(8);
  return `${String(year % 100).padStart(2, '0')}${text.padStart(12, '0')}`;
}

export function withEpoch(line1, date) {
  const body = line1.slice(0, 18) + epochField(date) + line1.slice(32, 68);
  return body + String(tleChecksum(body));
}

/** Rewrites every line 1 of the text; other lines pass unchanged, line ends kept. */
export function freshenTles(text, date = new Date()) {
  return text
    .split('\n')
    .map((raw) => {
      const cr = raw.endsWith('\r') ? '\r' : '';
      const line = cr ? raw.slice(0, -1) : raw;
      return line.startsWith('1 ') && line.length >= 69 ? withEpoch(line, date) + cr : raw;
    })
    .join('\n');
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [input, output, flag, at] = process.argv.slice(2);
  if (!input || !output || (flag && flag !== '--at')) {
    console.error('usage: fresh-tle.mjs IN OUT [--at ISO-TIME]');
    process.exit(2);
  }
  const date = at ? new Date(at) : new Date();
  if (Number.isNaN(date.getTime())) {
    console.error(`fresh-tle: unreadable time ${at}`);
    process.exit(2);
  }
  writeFileSync(output, freshenTles(readFileSync(input, 'utf8'), date));
}
