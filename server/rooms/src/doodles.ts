// Drawings for bots: human stroke drawings of a class from the Quick Draw simplified files
// (one ndjson file per class, named after the class), put on the canvas the way the game's
// finger replay does: the longer side spans 0-255, centred, y turned upwards, 2.5 canvas units
// per dataset unit, one finger position every 24 canvas units. Without the files (or without a
// file for the class) a bot draws simple generated strokes instead.
import fs from 'node:fs';
import path from 'node:path';

export type Stroke = { x: number; y: number }[];
export type Drawing = Stroke[];

export const CANVAS_UNITS_PER_DATASET_UNIT = 2.5;
export const FINGER_STEP = 24;
const MAX_DRAWINGS_PER_CLASS = 400;

/** One ndjson line's strokes: [[xs...], [ys...]] per stroke; undefined when malformed. */
export function parseDoodleLine(line: string): number[][][] | undefined {
  try {
    const doc = JSON.parse(line) as { drawing?: unknown };
    const strokes = doc.drawing;
    if (!Array.isArray(strokes) || strokes.length === 0) return undefined;
    for (const s of strokes) {
      if (!Array.isArray(s) || s.length < 2 || !Array.isArray(s[0]) || !Array.isArray(s[1]) || s[0].length !== s[1].length || s[0].length === 0) return undefined;
      if (![...s[0], ...s[1]].every((v) => typeof v === 'number' && Number.isFinite(v))) return undefined;
    }
    return strokes as number[][][];
  } catch {
    return undefined;
  }
}

/** Dataset strokes to canvas strokes (centred bounding box, y up, scaled). */
export function toCanvas(strokes: number[][][]): Drawing {
  let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
  for (const [xs, ys] of strokes) {
    for (const x of xs) { minX = Math.min(minX, x); maxX = Math.max(maxX, x); }
    for (const y of ys) { minY = Math.min(minY, y); maxY = Math.max(maxY, y); }
  }
  const cx = (minX + maxX) / 2, cy = (minY + maxY) / 2, k = CANVAS_UNITS_PER_DATASET_UNIT;
  return strokes.map(([xs, ys]) => xs.map((x, i) => ({ x: (x - cx) * k, y: (cy - ys[i]) * k })));
}

/** The finger positions along a canvas stroke: one every `step` units, and the stroke's last point. */
export function fingerPositions(stroke: Stroke, step = FINGER_STEP): Stroke {
  if (stroke.length === 0) return [];
  const out: Stroke = [stroke[0]];
  let carried = 0;
  for (let i = 1; i < stroke.length; i++) {
    const from = stroke[i - 1], to = stroke[i];
    const length = Math.hypot(to.x - from.x, to.y - from.y);
    let at = step - carried;
    while (at <= length) {
      out.push({ x: from.x + ((to.x - from.x) * at) / length, y: from.y + ((to.y - from.y) * at) / length });
      at += step;
    }
    carried = length - (at - step);
  }
  const last = stroke[stroke.length - 1], tail = out[out.length - 1];
  if (tail.x !== last.x || tail.y !== last.y) out.push(last);
  return out;
}

/** A few wobbly strokes (a closed loop and lines through it), for when no human drawing is at hand. */
export function generatedDrawing(random: () => number = Math.random): Drawing {
  const strokes: Drawing = [];
  const r = 150 + random() * 150, cx = (random() - 0.5) * 100, cy = (random() - 0.5) * 100;
  const loop: Stroke = [];
  for (let a = 0; a <= 24; a++) {
    const t = (a / 24) * 2 * Math.PI, w = r * (0.85 + random() * 0.3);
    loop.push({ x: cx + Math.cos(t) * w, y: cy + Math.sin(t) * w });
  }
  strokes.push(loop);
  const lines = 1 + Math.floor(random() * 3);
  for (let i = 0; i < lines; i++) {
    const t = random() * Math.PI;
    strokes.push([
      { x: cx - Math.cos(t) * r, y: cy - Math.sin(t) * r },
      { x: cx + Math.cos(t) * r, y: cy + Math.sin(t) * r },
    ]);
  }
  return strokes;
}

export class DoodleLibrary {
  private readonly cache = new Map<string, number[][][][]>();

  constructor(private readonly dir: string, private readonly log: (line: string) => void = () => undefined) {}

  get available(): boolean {
    return this.dir !== '' && fs.existsSync(this.dir);
  }

  /** The human drawings of a class, read once (a bounded number of them). */
  drawingsOf(className: string): number[][][][] {
    let list = this.cache.get(className);
    if (list) return list;
    list = [];
    // Class names come from our own label list, never from a client; refuse path separators all the same.
    if (this.available && !/[\\/]|^\.\.?$/.test(className)) {
      const file = path.join(this.dir, `${className}.ndjson`);
      try {
        for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
          if (list.length >= MAX_DRAWINGS_PER_CLASS) break;
          if (!line.trim()) continue;
          const strokes = parseDoodleLine(line);
          if (strokes) list.push(strokes);
        }
      } catch (err) {
        this.log(`rooms: no doodles for "${className}" (${(err as Error).message}); bots draw generated strokes`);
      }
    }
    this.cache.set(className, list);
    return list;
  }

  /** A drawing of the class as finger positions on the canvas, stroke by stroke. */
  drawingFor(className: string, random: () => number = Math.random): Drawing {
    const list = this.drawingsOf(className);
    const canvas = list.length > 0 ? toCanvas(list[Math.floor(random() * list.length)]) : generatedDrawing(random);
    return canvas.map((s) => fingerPositions(s)).filter((s) => s.length > 0);
  }
}
