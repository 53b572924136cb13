// The shop's pen pictures show each pen in the colour the game draws it in: every pen the
// catalogue sells has a swatch in the client's pen catalogue, and its picture is that colour.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { DEFAULT_SEED } from '@tramzo/db';
import { penColour } from '../tools/pictures.ts';

/** The RGB of the pixel at (x, y) of one of the badge PNGs (8-bit RGBA, no filters). */
function pixel(file: string, x: number, y: number): [number, number, number] {
  const png = fs.readFileSync(file);
  const width = png.readUInt32BE(16);
  const idat: Buffer[] = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    if (type === 'IDAT') idat.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const rows = zlib.inflateSync(Buffer.concat(idat));
  const o = y * (1 + width * 4) + 1 + x * 4;
  return [rows[o], rows[o + 1], rows[o + 2]];
}

test('every pen on sale has a swatch in the game, and its shop picture is drawn in that colour', () => {
  const seed = JSON.parse(fs.readFileSync(DEFAULT_SEED, 'utf8')) as { products: { kind: string; type: number; color: number; image: string }[] };
  const pens = seed.products.filter((p) => p.kind === 'pen');
  assert.ok(pens.length > 0);
  for (const pen of pens) {
    const colour = penColour(pen.type, pen.color);
    assert.ok(colour, `pen ${pen.type}/${pen.color} has a swatch`);
    const file = fileURLToPath(new URL(`../media/${pen.image.slice('/media/'.length)}`, import.meta.url));
    // Between the badge's light centre and its dark ring, the colour itself.
    assert.deepEqual(pixel(file, 32, 10), colour, pen.image);
  }
});
