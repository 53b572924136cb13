// The shop's pen pictures show each pen in the colour the game draws it in: every pen the
// catalogue sells has a swatch in the client's pen catalogue, and its picture is that colour.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { DEFAULT_SEED } from '@tramzo/db';
import { penColour } from '../tools/pictures.ts';

/** The RGB of the pixel at (x, y) of a picture. */
function pixel(file: string, x: number, y: number): [number, number, number] {
  const [r, g, b] = decodeRgba(file).at(x, y);
  return [r, g, b];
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

/** The RGBA rows of an 8-bit RGBA, non-interlaced PNG, its row filters undone. */
function decodeRgba(file: string): { width: number; height: number; at: (x: number, y: number) => [number, number, number, number] } {
  const png = fs.readFileSync(file);
  const width = png.readUInt32BE(16), height = png.readUInt32BE(20);
  assert.deepEqual([png[24], png[25], png[28]], [8, 6, 0], `${file}: 8-bit RGBA, not interlaced`);
  const idat: Buffer[] = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    if (type === 'IDAT') idat.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 4, out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; i++) {
      const x = raw[y * (stride + 1) + 1 + i];
      const a = i >= 4 ? out[y * stride + i - 4] : 0, b = y > 0 ? out[(y - 1) * stride + i] : 0;
      const c = i >= 4 && y > 0 ? out[(y - 1) * stride + i - 4] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      out[y * stride + i] = (x + predictor) & 0xff;
    }
  }
  return { width, height, at: (x, y) => [out[y * stride + x * 4], out[y * stride + x * 4 + 1], out[y * stride + x * 4 + 2], out[y * stride + x * 4 + 3]] };
}

test('avatar and part pictures are drawn from their sources, and the parts layer into one face', () => {
  const seed = JSON.parse(fs.readFileSync(DEFAULT_SEED, 'utf8')) as {
    products: { kind: string; image: string }[]; avatar_parts: { part: string; image_path: string }[];
  };
  const media = (p: string) => fileURLToPath(new URL(`../media/${p.slice('/media/'.length)}`, import.meta.url));
  const source = (p: string) => fileURLToPath(new URL(`../media-src/${p.slice('/media/'.length).replace(/\.png$/, '.svg')}`, import.meta.url));
  const pictures = [...seed.products.filter((p) => p.kind === 'avatar').map((p) => p.image), ...seed.avatar_parts.map((a) => a.image_path)];
  assert.equal(pictures.length, 12 + 28);
  for (const p of pictures) {
    assert.ok(fs.existsSync(source(p)), `${p} has its SVG source`);
    const png = decodeRgba(media(p));
    assert.deepEqual([png.width, png.height], [256, 256], p);
  }
  // On the shared square the head is at (128, 140), radius 92: each part keeps to its band of
  // the face, and the parts the player colours are drawn in greys for the tint to show.
  const band: Record<string, [number, number]> = { brain: [0, 235], eye: [100, 175], glass: [100, 175], mustache: [155, 215], mouth: [180, 245] };
  for (const { part, image_path: p } of seed.avatar_parts) {
    const png = decodeRgba(media(p));
    let top = 256, bottom = -1, coloured = 0;
    for (let y = 0; y < 256; y++) for (let x = 0; x < 256; x++) {
      const [r, g, b, a] = png.at(x, y);
      if (a < 128) continue;
      top = Math.min(top, y); bottom = Math.max(bottom, y);
      if (Math.max(r, g, b) - Math.min(r, g, b) > 24) coloured++;
    }
    assert.ok(bottom >= 0, `${p} draws something`);
    assert.ok(top >= band[part][0] && bottom <= band[part][1], `${p} keeps to the ${part} band: rows ${top}..${bottom}`);
    if (part === 'brain' || part === 'mustache') assert.equal(coloured, 0, `${p} is drawn in greys`);
  }
  // A ready-made avatar fills its round badge: opaque at the centre, clear in the corners.
  for (const p of seed.products.filter((x) => x.kind === 'avatar').map((x) => x.image)) {
    const png = decodeRgba(media(p));
    assert.equal(png.at(128, 128)[3], 255, p);
    assert.equal(png.at(2, 2)[3], 0, p);
  }
});
