// The game appends query values without escaping them, so request lines arrive with
// spaces and raw UTF-8 bytes in the target ("?search=علی رضا"), which Node's HTTP parser
// refuses. Each connection passes through this stream, which percent-encodes such bytes
// in the request target before the parser sees it. Heads and bodies are followed by
// their Content-Length, so keep-alive connections are rewritten request by request. Anything
// else (chunked bodies, LF-only lines, oversized heads) passes through for the parser to read
// or refuse; the HTTP server's own time-outs still apply to every connection.
import { Duplex } from 'node:stream';
import type net from 'node:net';

const MAX_HEAD = 16 * 1024;
const HEX = '0123456789ABCDEF';

function needsEscape(b: number): boolean {
  return b <= 0x20 || b >= 0x7f || b === 0x22 || b === 0x3c || b === 0x3e || b === 0x5c || b === 0x5e || b === 0x60 || b === 0x7b || b === 0x7c || b === 0x7d;
}

/** Rewrites the first line of a request head; other lines are left as they are. */
export function fixRequestLine(head: Buffer): Buffer {
  const eol = head.indexOf('\r\n');
  if (eol < 0) return head;
  const first = head.subarray(0, eol);
  const sp = first.indexOf(0x20);
  const tail = first.lastIndexOf(' HTTP/');
  if (sp < 0 || tail <= sp) return head;
  const target = first.subarray(sp + 1, tail);
  if (!target.some(needsEscape)) return head;
  const out: number[] = [];
  for (const b of target) {
    if (needsEscape(b)) out.push(0x25, HEX.charCodeAt(b >> 4), HEX.charCodeAt(b & 15));
    else out.push(b);
  }
  return Buffer.concat([first.subarray(0, sp + 1), Buffer.from(out), first.subarray(tail), head.subarray(eol)]);
}

/** Whether a line feed without its carriage return comes before `limit`. */
function bareLineFeed(data: Buffer, limit: number): boolean {
  for (let i = data.indexOf(0x0a); i >= 0 && i < limit; i = data.indexOf(0x0a, i + 1)) {
    if (i === 0 || data[i - 1] !== 0x0d) return true;
  }
  return false;
}

export class RawTargetStream extends Duplex {
  private pending: Buffer = Buffer.alloc(0);
  private bodyLeft = 0;
  private passThrough = false;
  readonly remoteAddress: string | undefined;
  readonly remotePort: number | undefined;

  constructor(private readonly socket: net.Socket) {
    super({ allowHalfOpen: true });
    this.remoteAddress = socket.remoteAddress;
    this.remotePort = socket.remotePort;
    socket.on('data', (chunk: Buffer) => this.feed(chunk));
    socket.on('end', () => { if (this.pending.length) this.push(this.pending); this.push(null); });
    socket.on('error', (err) => this.destroy(err));
    socket.on('close', () => this.destroy());
    socket.on('timeout', () => this.emit('timeout'));
  }

  private feed(chunk: Buffer): void {
    let data = this.pending.length ? Buffer.concat([this.pending, chunk]) : chunk;
    this.pending = Buffer.alloc(0);
    const out: Buffer[] = [];
    while (data.length) {
      if (this.passThrough) { out.push(data); break; }
      if (this.bodyLeft > 0) {
        const n = Math.min(this.bodyLeft, data.length);
        out.push(data.subarray(0, n));
        this.bodyLeft -= n;
        data = data.subarray(n);
        continue;
      }
      const end = data.indexOf('\r\n\r\n');
      if (bareLineFeed(data, end < 0 ? data.length : end)) {
        // Lines ended by LF alone are not rewritten: the parser refuses them with 400.
        this.passThrough = true;
        out.push(data);
        break;
      }
      if (end < 0) {
        // A head longer than the limit is passed on as it is; the parser answers it.
        if (data.length > MAX_HEAD) { this.passThrough = true; out.push(data); } else this.pending = data;
        break;
      }
      const head = data.subarray(0, end + 4);
      data = data.subarray(end + 4);
      out.push(fixRequestLine(head));
      const text = head.toString('latin1');
      if (/\r\ntransfer-encoding:/i.test(text)) { this.passThrough = true; continue; }
      const cl = /\r\ncontent-length:[ \t]*(\d+)/i.exec(text);
      this.bodyLeft = cl ? Number(cl[1]) : 0;
    }
    if (out.length && !this.push(out.length === 1 ? out[0] : Buffer.concat(out))) this.socket.pause();
  }

  override _read(): void { this.socket.resume(); }
  override _write(chunk: Buffer, _enc: BufferEncoding, cb: (err?: Error | null) => void): void { this.socket.write(chunk, cb); }
  override _writev(chunks: { chunk: Buffer }[], cb: (err?: Error | null) => void): void {
    // Corked writes leave the socket as one writev, without copying the reply into one buffer.
    this.socket.cork();
    for (let i = 0; i < chunks.length - 1; i++) this.socket.write(chunks[i].chunk);
    this.socket.write(chunks[chunks.length - 1].chunk, cb);
    this.socket.uncork();
  }
  override _final(cb: (err?: Error | null) => void): void { this.socket.end(); cb(); }
  override _destroy(err: Error | null, cb: (err?: Error | null) => void): void { this.socket.destroy(); cb(err); }
  setTimeout(ms: number, cb?: () => void): this { this.socket.setTimeout(ms, cb); return this; }
  setNoDelay(v = true): this { this.socket.setNoDelay(v); return this; }
  setKeepAlive(v = false, d = 0): this { this.socket.setKeepAlive(v, d); return this; }
}
