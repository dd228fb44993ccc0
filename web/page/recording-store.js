// @ts-check
// Where the page keeps what a class made: the browser's IndexedDB, which a
// write reaches once its transaction has completed, with strict durability,
// so that a killed browser or a flat battery keep it. localStorage reaches
// the disk only later (seconds after a write), and holds a copy of each
// recording beside it: other tabs hear of a write through it, the recordings
// of earlier versions of the page stand there, and where IndexedDB is
// missing it is the one store.
'use strict';

// The page's database, its stores made where they are missing. A connection
// that a newer page asks to upgrade is let go, and opened again when wanted.
const velkoraDatabaseStores = ['velkora.kept-sources', 'velkora.recordings', 'velkora.recording-marks',
                               'velkora.clicks'];
let velkoraDatabaseOpen = null;
function velkoraDatabase() {
  if (typeof indexedDB === 'undefined' || !indexedDB)
    return Promise.reject(new TypeError());
  velkoraDatabaseOpen = velkoraDatabaseOpen || new Promise((resolve, reject) => {
    const request = indexedDB.open('velkora', 2);
    request.onupgradeneeded = () => velkoraDatabaseStores
      .filter((name) => !request.result.objectStoreNames.contains(name))
      .forEach((name) => request.result.createObjectStore(name));
    request.onsuccess = () => {
      const db = request.result;
      db.onversionchange = () => {
        db.close();
        velkoraDatabaseOpen = null;
      };
      db.onclose = () => { velkoraDatabaseOpen = null; };
      resolve(db);
    };
    request.onerror = () => {
      velkoraDatabaseOpen = null;
      reject(request.error);
    };
  });
  return velkoraDatabaseOpen;
}
// `work(store)` in one transaction of the named store; once the transaction
// has completed (on the disk, unless `durability` says 'relaxed'), the promise
// holds the result of the request that `work` returned (or what the function
// it returned gives).
async function velkoraTransaction(name, mode, work, durability = 'strict') {
  const db = await velkoraDatabase();
  return new Promise((resolve, reject) => {
    const transaction = db.transaction(name, mode, { durability });
    let request = null;
    try {
      request = work(transaction.objectStore(name));
    } catch (error) {
      transaction.abort();
      reject(error);
      return;
    }
    transaction.oncomplete = () => resolve(typeof request === 'function' ? request() : request && request.result);
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error || new Error('aborted'));
  });
}

// The recordings (each its CSV text under its id), the marks (the recording
// running, the one the microphone counted into) and each interval's clicks.
function velkoraRecordingStore() {
  const prefix = 'velkora.recording.';
  const recordings = 'velkora.recordings';
  const marks = 'velkora.recording-marks';
  const clicks = 'velkora.clicks';

  let local = null;
  try {
    local = window.localStorage;
    void local.length;
  } catch (error) {
    local = null;
  }
  const readLocal = (key) => {
    try {
      return local ? local.getItem(key) : null;
    } catch (error) {
      return null;
    }
  };
  const writeLocal = (key, text) => {
    try {
      if (!local)
        return false;
      local.setItem(key, text);
      return true;
    } catch (error) {
      return false;
    }
  };
  const removeLocal = (key) => {
    try {
      if (local)
        local.removeItem(key);
    } catch (error) { /* nothing to remove */ }
  };
  const ready = velkoraDatabase().then(() => true, () => false); // false: no IndexedDB here
  const inDatabase = async (name, mode, work) => ((await ready) ? velkoraTransaction(name, mode, work) : undefined);

  // A text's copy goes into localStorage at once (`copied`); `stored` holds
  // whether it is stored: in IndexedDB where the browser has it, else in
  // localStorage. A text that IndexedDB could not take is dropped from it, so
  // that its copy in localStorage, newer, is the one read back.
  function save(id, text) {
    const copied = writeLocal(prefix + id, text);
    const put = () => inDatabase(recordings, 'readwrite', (store) => store.put(text, id)).then(() => true);
    const stored = ready.then((open) => (!open ? copied : put().catch(async () => {
      // The clicks' times make room: the counts come first.
      await inDatabase(clicks, 'readwrite', (store) => store.clear()).catch(() => {});
      return put().catch(async () => {
        await inDatabase(recordings, 'readwrite', (store) => store.delete(id)).catch(() => {});
        return false;
      });
    })));
    return { copied, stored };
  }
  // Every stored recording: IndexedDB's text where it has one, localStorage's
  // otherwise (read only for those).
  async function all() {
    const found = new Map();
    try {
      const held = await inDatabase(recordings, 'readonly', (store) => {
        const ids = store.getAllKeys();
        const texts = store.getAll();
        return () => ids.result.map((id, i) => [String(id), texts.result[i]]);
      });
      (held || []).forEach(([id, text]) => found.set(id, text));
    } catch (error) { /* IndexedDB cannot be read: localStorage's copies */ }
    if (local)
      for (let i = 0; i < local.length; ++i) {
        const key = local.key(i);
        if (key && key.startsWith(prefix) && !found.has(key.slice(prefix.length)))
          found.set(key.slice(prefix.length), readLocal(key));
      }
    return [...found].map(([id, text]) => ({ id, text }));
  }
  // A value of IndexedDB's store, or its copy in localStorage.
  async function readBack(storeName, key, localKey) {
    try {
      const held = await inDatabase(storeName, 'readonly', (store) => store.get(key));
      if (typeof held === 'string')
        return held;
    } catch (error) { /* localStorage's copy */ }
    return readLocal(localKey);
  }
  const text = (id) => readBack(recordings, id, prefix + id);
  async function remove(id) {
    removeLocal(prefix + id);
    await inDatabase(recordings, 'readwrite', (store) => store.delete(id)).catch(() => {});
    await inDatabase(clicks, 'readwrite', (store) => store.delete(IDBKeyRange.bound(`${id}:`, `${id}:${String.fromCharCode(0xffff)}`))).catch(() => {});
  }
  // A mark (its key the same in both stores) names a recording, or none (null).
  async function mark(key, id) {
    if (id === null)
      removeLocal(key);
    else
      writeLocal(key, id);
    await inDatabase(marks, 'readwrite', (store) => (id === null ? store.delete(key) : store.put(id, key)))
      .catch(() => {});
  }
  const marked = (key) => readBack(marks, key, key);
  const runningMark = 'velkora.recording-current';
  const microphoneMark = 'velkora.recording-microphone'; // the recording the microphone was counting into
  // An interval's clicks' times, where there is room: only in IndexedDB, beside the counts, never in their way.
  function addClicks(id, index, times) {
    return inDatabase(clicks, 'readwrite', (store) => store.put(times, `${id}:${String(index).padStart(6, '0')}`))
      .catch(() => {});
  }
  return { prefix, local, readLocal, writeLocal, removeLocal, ready, save, all, text, remove, addClicks,
           markRunning: (id) => mark(runningMark, id), running: () => marked(runningMark),
           runningNow: () => readLocal(runningMark), // at once, from localStorage's copy
           markMicrophone: (id) => mark(microphoneMark, id), microphone: () => marked(microphoneMark) };
}
