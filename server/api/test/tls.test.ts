// The back end over TLS: with a certificate and key it answers HTTPS
// and nothing in the clear; a certificate without its key is a settings error.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import https from 'node:https';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { loadSettings } from '../src/settings.ts';
import { TestServer } from './helpers.ts';

/** A self-signed certificate for 127.0.0.1, made for this run. */
function certificate(): { cert: string; key: string; pem: Buffer } {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tramzo-tls-'));
  const cert = path.join(dir, 'cert.pem');
  const key = path.join(dir, 'key.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes', '-days', '1',
    '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', key, '-out', cert], { stdio: 'ignore' });
  return { cert, key, pem: fs.readFileSync(cert) };
}

function get(port: number, target: string, ca: Buffer): Promise<{ status: number; body: string }> {
  return new Promise((resolve, reject) => {
    const req = https.request({ host: '127.0.0.1', port, path: target, ca, method: 'GET' }, (res) => {
      let body = '';
      res.on('data', (c: Buffer) => { body += c.toString('utf8'); });
      res.on('end', () => resolve({ status: res.statusCode ?? 0, body }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('with a certificate the back end speaks HTTPS only and names itself https', async () => {
  const { cert, key, pem } = certificate();
  const s = await TestServer.start({ tlsCert: cert, tlsKey: key });
  try {
    assert.match(s.running.url, /^https:\/\/127\.0\.0\.1:\d+$/);
    const reply = await get(s.running.port, '/tramzo/address.json', pem);
    assert.equal(reply.status, 200);
    assert.equal(JSON.parse(reply.body).django, s.running.url);
    // A request in the clear gets no HTTP answer.
    const clear = await new Promise<string>((resolve) => {
      const socket = net.connect(s.running.port, '127.0.0.1', () => socket.write('GET /tramzo/address.json HTTP/1.1\r\nHost: x\r\n\r\n'));
      let got = '';
      socket.on('data', (c: Buffer) => { got += c.toString('latin1'); });
      socket.on('close', () => resolve(got));
      socket.on('error', () => resolve(got));
    });
    assert.doesNotMatch(clear, /^HTTP\/1\.1 200/);
  } finally {
    await s.stop();
  }
});

test('a certificate without its key, or a key without its certificate, is refused', () => {
  assert.throws(() => loadSettings({ TRAMZO_API_TLS_CERT: '/x/cert.pem' }), /both a certificate/);
  assert.throws(() => loadSettings({ TRAMZO_API_TLS_KEY: '/x/key.pem' }), /both a certificate/);
});
