// The synchronised match state. Field order is the wire index of each field, and the type
// names are what the game's room client checks against: change neither.
import { createRequire } from 'node:module';
import type * as SchemaApi from '@colyseus/schema';

// The framework loads the schema package's CommonJS build; these classes must extend that same
// copy (its ES module build would be a second copy with its own type registry).
const { ArraySchema, MapSchema, Schema, defineTypes } = createRequire(import.meta.url)('@colyseus/schema') as typeof SchemaApi;
type ArraySchema<T> = SchemaApi.ArraySchema<T>;
type MapSchema<T> = SchemaApi.MapSchema<T>;

export { ArraySchema };

export enum GameStatus { Unknown = 0, PendingForUser = 1, Started = 2, Ended = 3, PendingForInitScene = 4 }
export enum PlayerStatus { Unknown = 0, Connected = 1, PendingForReconnection = 2, ConnectionLose = 3 }

// Fields are `declare`d so that no class-field definition shadows the schema's accessors.
export class Point extends Schema {
  declare x: number;
  declare y: number;
  constructor(x = 0, y = 0) {
    super();
    this.x = x;
    this.y = y;
  }
}
defineTypes(Point, { x: 'float32', y: 'float32' });

export class LineStatus extends Schema {
  declare points: ArraySchema<Point>;
  constructor() {
    super();
    this.points = new ArraySchema<Point>();
  }
}
defineTypes(LineStatus, { points: [Point] });

export class PairWord extends Schema {
  declare firstWord: number;
  declare twoWord: number;
  declare firstWordScore: number;
  declare twoWordScore: number;
  constructor(firstWord = 0, twoWord = 0, firstWordScore = 0, twoWordScore = 0) {
    super();
    this.firstWord = firstWord;
    this.twoWord = twoWord;
    this.firstWordScore = firstWordScore;
    this.twoWordScore = twoWordScore;
  }
}
defineTypes(PairWord, { firstWord: 'uint16', twoWord: 'uint16', firstWordScore: 'uint16', twoWordScore: 'uint16' });

export class Player extends Schema {
  declare id: number;
  declare status: number;
  declare username: string;
  declare xp: number;
  declare avatar: string;
  declare painting: ArraySchema<LineStatus>;
  declare currentPaint: number;
  declare point: number;
  declare corrects: number;
  constructor(id = 0, username = '', avatar = '', xp = 0) {
    super();
    this.id = id;
    this.status = PlayerStatus.Connected;
    this.username = username;
    this.xp = xp;
    this.avatar = avatar;
    this.painting = new ArraySchema<LineStatus>();
    this.currentPaint = 0;
    this.point = 0;
    this.corrects = 0;
  }
}
defineTypes(Player, {
  id: 'int32', status: 'uint8', username: 'string', xp: 'uint16', avatar: 'string',
  painting: [LineStatus], currentPaint: 'uint8', point: 'uint8', corrects: 'uint8',
});

export class GameState extends Schema {
  declare timerStart: number;
  declare gameStatus: number;
  declare players: MapSchema<Player>;
  declare words: ArraySchema<PairWord>;
  constructor() {
    super();
    this.timerStart = 0;
    this.gameStatus = GameStatus.PendingForUser;
    this.players = new MapSchema<Player>();
    this.words = new ArraySchema<PairWord>();
  }
}
defineTypes(GameState, { timerStart: 'uint8', gameStatus: 'uint8', players: { map: Player }, words: [PairWord] });
