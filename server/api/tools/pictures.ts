// Draws the catalogue's pictures (simple coloured badges) as PNG files under media/, one per
// picture path the seed names. Run: node --import tsx api/tools/pictures.ts
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { DEFAULT_SEED } from '@tramzo/db';

const MEDIA = fileURLToPath(new URL('../media/', import.meta.url));

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf: Buffer): number {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type: string, data: Buffer): Buffer {
  const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4); crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

/** A round badge in `rgb` with a lighter ring, on a transparent square. */
export function badgePng(size: number, rgb: [number, number, number], shape: number): Buffer {
  const rows: Buffer[] = [];
  const c = (size - 1) / 2, r = size * 0.46;
  for (let y = 0; y < size; y++) {
    const row = Buffer.alloc(1 + size * 4);
    for (let x = 0; x < size; x++) {
      const d = Math.hypot(x - c, y - c);
      const inner = shape % 2 === 0 ? d < r * 0.55 : Math.abs(x - c) + Math.abs(y - c) < r * 0.7;
      const o = 1 + x * 4;
      if (d <= r) {
        const k = inner ? 1.35 : d > r * 0.85 ? 0.75 : 1;
        row[o] = Math.min(255, rgb[0] * k); row[o + 1] = Math.min(255, rgb[1] * k); row[o + 2] = Math.min(255, rgb[2] * k); row[o + 3] = 255;
      }
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0); header.writeUInt32BE(size, 4);
  header[8] = 8; header[9] = 6; header[10] = 0; header[11] = 0; header[12] = 0;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows), { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

function colourOf(name: string): [number, number, number] {
  let h = 2166136261;
  for (const ch of name) h = Math.imul(h ^ ch.charCodeAt(0), 16777619) >>> 0;
  return [60 + (h & 0x7f), 60 + ((h >> 8) & 0x7f), 60 + ((h >> 16) & 0x7f)];
}

/** The client's pen catalogue: a pen's picture takes the colour the game draws it in. */
const CATALOGUE = fileURLToPath(new URL('../../../resources/Common/PensCatalog.prefab.json', import.meta.url));

interface PrefabNode { name: string; components?: { type: string; fields?: Record<string, unknown> }[]; children?: PrefabNode[] }

/** The first colour of the swatch of pen kind `type`, colour `color`, as [r, g, b]; undefined when the catalogue has none. */
export function penColour(type: number, color: number, catalogue: PrefabNode = JSON.parse(fs.readFileSync(CATALOGUE, 'utf8'))): [number, number, number] | undefined {
  const swatch = catalogue.children?.[type]?.children?.[color];
  const gradient = swatch?.components?.find((c) => c.type === 'ToolContent')?.fields?.gradientColor;
  const first = typeof gradient === 'string' ? gradient : (gradient as { colors?: string[] } | undefined)?.colors?.[0];
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(first ?? '');
  return m ? [parseInt(m[1], 16), parseInt(m[2], 16), parseInt(m[3], 16)] : undefined;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const seedText = fs.readFileSync(DEFAULT_SEED, 'utf8');
  const paths = new Set([...seedText.matchAll(/"(\/media\/[^"]+\.png)"/g)].map((m) => m[1]));
  for (const medal of ['gold', 'silver', 'bronze']) paths.add(`/media/medals/${medal}.png`);
  const SOURCES = fileURLToPath(new URL('../media-src/', import.meta.url));
  for (const p of paths) {
    // Pictures drawn from an SVG source are made from it (media-src/README.md), not as badges.
    if (fs.existsSync(path.join(SOURCES, p.slice('/media/'.length).replace(/\.png$/, '.svg')))) continue;
    const file = path.join(MEDIA, p.slice('/media/'.length));
    fs.mkdirSync(path.dirname(file), { recursive: true });
    const big = /rooms|banner|messages|challenges/.test(p);
    const pen = /\/pens\/pen_(\d+)_(\d+)\.png$/.exec(p);
    const colour = (pen && penColour(Number(pen[1]), Number(pen[2]))) || colourOf(p);
    fs.writeFileSync(file, badgePng(big ? 128 : 64, colour, pen ? Number(pen[1]) : p.length));
  }
  console.log(`${paths.size} pictures written to ${MEDIA}`);
}
