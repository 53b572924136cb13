// Times ONNX Runtime (the room server's onnxruntime-node) on a model file for the inference
// benchmark, which drives it over stdin/stdout so that both runtimes are timed in turns:
//   node onnxruntime_timer.mjs MODEL SERVER_DIR
//   in:  the input values on one line (comma separated), then one line per turn: the run count
//   out: "ready", then per turn "NANOSECONDS BEST,SECOND,THIRD" (all runs, the last run's top 3)
// The native session is called directly: the package's promise wrapper adds a tick per run
// that is no part of ONNX Runtime's time.
import path from 'node:path';
import readline from 'node:readline';
import { createRequire } from 'node:module';

const [modelPath, serverDir] = process.argv.slice(2);
if (!modelPath || !serverDir) {
  console.error('usage: node onnxruntime_timer.mjs MODEL SERVER_DIR');
  process.exit(2);
}
const require = createRequire(path.resolve(serverDir, 'rooms', 'package.json'));
const ort = require('onnxruntime-node');
const { binding } = require('onnxruntime-node/dist/binding');

// The room server's settings: one thread, sequential; graph optimisation at its default (all).
const session = new binding.InferenceSession();
session.loadModel(modelPath, { intraOpNumThreads: 1, interOpNumThreads: 1, executionMode: 'sequential', graphOptimizationLevel: 'all' });
const [inputName] = session.inputNames;
const [outputName] = session.outputNames;

let feeds = null;
const lines = readline.createInterface({ input: process.stdin });
lines.on('line', (line) => {
  if (feeds === null) {
    const values = Float32Array.from(line.split(',').map(Number));
    if (values.length !== 32 * 32 || values.some((v) => !Number.isFinite(v))) {
      console.error(`onnxruntime_timer: the input needs 1024 numbers, got ${values.length}`);
      process.exit(2);
    }
    feeds = { [inputName]: new ort.Tensor('float32', values, [1, 32, 32, 1]) };
    process.stdout.write('ready\n');
    return;
  }
  const runs = Number(line);
  if (!Number.isInteger(runs) || runs < 1) {
    console.error(`onnxruntime_timer: "${line}" is not a run count`);
    process.exit(2);
  }
  const fetches = { [outputName]: null };
  let out = null;
  const start = process.hrtime.bigint();
  for (let i = 0; i < runs; i++) out = session.run(feeds, fetches, {});
  const elapsed = process.hrtime.bigint() - start;
  const scores = out[outputName].data;
  const best = [...scores.keys()].sort((a, b) => scores[b] - scores[a] || a - b).slice(0, 3);
  process.stdout.write(`${elapsed} ${best.join(',')}\n`);
});
lines.on('close', () => session.dispose());
