// A client of WebKit's remote inspector, which the benchmarks use to look into the page of a
// running app without changing it: WebKitGTK serves the inspector protocol when the app is
// started with WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:<port>. Ordinary runs never set that
// variable, so they pay nothing for it. Needs Node's WebSocket (node --experimental-websocket).
import { setTimeout as sleep } from 'node:timers/promises';

export class Inspector {
  static async connect(port, { attempts = 200 } = {}) {
    let path;
    for (let i = 0; i < attempts && path === undefined; i += 1) {
      try {
        const listing = await (await fetch(`http://127.0.0.1:${port}/`)).text();
        path = /socket\/\d+\/\d+\/WebPage/.exec(listing)?.[0];
      } catch {
        // not listening yet
      }
      if (path === undefined) await sleep(100);
    }
    if (path === undefined) throw new Error(`no inspectable page on port ${port}`);
    const inspector = new Inspector(new WebSocket(`ws://127.0.0.1:${port}/${path}`));
    await inspector.opened;
    for (let i = 0; i < attempts && inspector.targetId === undefined; i += 1) await sleep(50);
    if (inspector.targetId === undefined) throw new Error('the inspector named no page target');
    return inspector;
  }

  constructor(socket) {
    this.socket = socket;
    this.targetId = undefined;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Set();
    this.opened = new Promise((resolve, reject) => {
      socket.onopen = resolve;
      socket.onerror = () => reject(new Error('the inspector socket failed'));
    });
    socket.onmessage = (event) => this.receive(JSON.parse(event.data));
  }

  receive(message) {
    if (message.method === 'Target.targetCreated') {
      this.targetId ??= message.params.targetInfo.targetId;
      return;
    }
    if (message.method !== 'Target.dispatchMessageFromTarget') return;
    const inner = JSON.parse(message.params.message);
    const waiting = inner.id === undefined ? undefined : this.pending.get(inner.id);
    if (waiting) {
      this.pending.delete(inner.id);
      if (inner.error) waiting.reject(new Error(`${waiting.method}: ${inner.error.message}`));
      else waiting.resolve(inner.result);
      return;
    }
    for (const listener of this.listeners) listener(inner);
  }

  /** Sends one protocol command to the page and answers its result. */
  send(method, params = {}) {
    const id = this.nextId;
    this.nextId += 1;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.socket.send(
        JSON.stringify({
          id,
          method: 'Target.sendMessageToTarget',
          params: { targetId: this.targetId, message: JSON.stringify({ id, method, params }) },
        }),
      );
    });
  }

  /** The value of an expression evaluated in the page; a promise is awaited. */
  async evaluate(expression) {
    const { result, wasThrown } = await this.send('Runtime.evaluate', { expression, returnByValue: true });
    if (wasThrown) throw new Error(`page script failed: ${result.description}`);
    return result.value;
  }

  async evaluateAsync(expression) {
    const evaluated = await this.send('Runtime.evaluate', { expression });
    if (evaluated.wasThrown) throw new Error(`page script failed: ${evaluated.result.description}`);
    const awaited = await this.send('Runtime.awaitPromise', {
      promiseObjectId: evaluated.result.objectId,
      returnByValue: true,
    });
    if (awaited.wasThrown) throw new Error(`page promise failed: ${awaited.result.description}`);
    return awaited.result.value;
  }

  /**
   * The size of the page's JavaScript heap in bytes, after a full collection, as WebKit's own
   * resource-usage sampler reports it.
   */
  async javascriptHeap() {
    await this.send('Heap.gc');
    let latest;
    let reports = 0;
    const listener = (message) => {
      if (message.method !== 'Memory.trackingUpdate') return;
      const category = message.params.event.categories.find((c) => c.type === 'javascript');
      if (category === undefined) return;
      latest = category.size;
      reports += 1;
    };
    this.listeners.add(listener);
    try {
      await this.send('Memory.startTracking');
      // The sampler reports about twice a second; the second report is surely after the collection.
      for (let i = 0; i < 100 && reports < 2; i += 1) await sleep(50);
      await this.send('Memory.stopTracking');
    } finally {
      this.listeners.delete(listener);
    }
    return latest;
  }

  close() {
    for (const { reject, method } of this.pending.values()) reject(new Error(`${method}: inspector closed`));
    this.pending.clear();
    this.socket.close();
  }
}
