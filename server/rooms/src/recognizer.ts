// The recogniser the game runs on the phone, run here on the image a player claims was
// recognised: a claim stands when the claimed word is among the model's best guesses.
import path from 'node:path';
import { createRequire } from 'node:module';
import type * as OrtApi from 'onnxruntime-common';

// The runtime package carries no type declarations of its own; its API is the common package's.
const ort = createRequire(import.meta.url)('onnxruntime-node') as typeof OrtApi;

export const IMAGE_SIDE = 32;
export const IMAGE_VALUES = IMAGE_SIDE * IMAGE_SIDE;

/** Checks a claimed image: exactly 1,024 whole numbers 0–255; returns them as floats, or a reason. */
export function parseImage(image: unknown): Float32Array | string {
  if (!Array.isArray(image) && !(image instanceof Float32Array)) return 'image is not an array';
  if (image.length !== IMAGE_VALUES) return `image has ${image.length} values, not ${IMAGE_VALUES}`;
  const out = new Float32Array(IMAGE_VALUES);
  for (let i = 0; i < IMAGE_VALUES; i++) {
    const v = (image as ArrayLike<unknown>)[i];
    if (typeof v !== 'number' || !Number.isInteger(v) || v < 0 || v > 255) return `image value ${i} is not a whole number 0-255`;
    out[i] = v;
  }
  return out;
}

export class Recognizer {
  private constructor(private readonly session: OrtApi.InferenceSession, readonly classCount: number) {}

  static async load(modelDir: string, classCount: number): Promise<Recognizer> {
    const session = await ort.InferenceSession.create(path.join(modelDir, 'model.onnx'), {
      intraOpNumThreads: 1, interOpNumThreads: 1, executionMode: 'sequential',
    });
    const r = new Recognizer(session, classCount);
    const scores = await r.scores(new Float32Array(IMAGE_VALUES));
    if (scores.length !== classCount) throw new Error(`the model gives ${scores.length} scores but the labels name ${classCount} classes`);
    return r;
  }

  async scores(image: Float32Array): Promise<Float32Array> {
    const input = new ort.Tensor('float32', image, [1, IMAGE_SIDE, IMAGE_SIDE, 1]);
    const out = await this.session.run({ [this.session.inputNames[0]]: input });
    return out[this.session.outputNames[0]].data as Float32Array;
  }

  /** The `k` best classes, best first (ties keep the lower class index first, as a stable sort does). */
  async best(image: Float32Array, k = 3): Promise<number[]> {
    const s = await this.scores(image);
    return [...s.keys()].sort((a, b) => s[b] - s[a] || a - b).slice(0, k);
  }

  async release(): Promise<void> {
    await this.session.release();
  }
}
