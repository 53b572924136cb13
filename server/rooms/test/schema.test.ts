// The state as a client without our classes sees it: the framework's reflection of the
// schema (what the handshake sends) names every field at its index with its wire type.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import type * as SchemaApi from '@colyseus/schema';
import { GameState } from '../src/schema.ts';

const { Reflection } = createRequire(import.meta.url)('@colyseus/schema') as typeof SchemaApi;

test('the state schema has the field indices, type names and child types the game expects', () => {
  const bytes = Reflection.encode(new GameState());
  const reflected = new Reflection();
  reflected.decode(bytes);
  const byId = new Map([...reflected.types].map((t) => [t.id, t]));
  const describe = (id: number): unknown => {
    const t = byId.get(id)!;
    return [...t.fields].map((f) => {
      const child = f.referencedType >= 0 && byId.has(f.referencedType) ? describe(f.referencedType) : undefined;
      return child ? [f.name, f.type, child] : [f.name, f.type];
    });
  };
  const point = [['x', 'float32'], ['y', 'float32']];
  const line = [['points', 'array', point]];
  const player = [
    ['id', 'int32'], ['status', 'uint8'], ['username', 'string'], ['xp', 'uint16'], ['avatar', 'string'],
    ['painting', 'array', line], ['currentPaint', 'uint8'], ['point', 'uint8'], ['corrects', 'uint8'],
  ];
  const pair = [['firstWord', 'uint16'], ['twoWord', 'uint16'], ['firstWordScore', 'uint16'], ['twoWordScore', 'uint16']];
  assert.deepEqual(describe(reflected.rootType), [
    ['timerStart', 'uint8'], ['gameStatus', 'uint8'], ['players', 'map', player], ['words', 'array', pair],
  ]);
});
