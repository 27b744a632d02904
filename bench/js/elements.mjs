// Shared inputs of the satellite.js comparisons: element sets read from the project's data.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const testData = join(here, '..', '..', 'testdata');

// The first three-line group of the visual file: the ISS.
export function issVisual() {
  const [name, line1, line2] = readFileSync(join(testData, 'tle', 'visual_2022.txt'), 'utf8').split(/\r?\n/);
  return { name: name.trim(), line1, line2 };
}

export function passReference(file) {
  return JSON.parse(readFileSync(join(testData, 'passes-reference', file), 'utf8'));
}
