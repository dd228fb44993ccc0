// @ts-check
// One tab writes a recording at a time: it holds the recording's Web Lock
// while it records. A tab that holds a lock answers another that asks for
// it (a BroadcastChannel), so that a live holder is known at once; the lock
// of a page that was just reloaded or crashed is let go a moment later, and
// nobody answers for it: it is waited for that long. Where the browser has
// no Web Locks every hold succeeds, and the recorder tells another tab's
// writes by the stored text.
'use strict';
/**
 * @param {{ prefix: string, waitMilliseconds: number, onTakenOver: (id: string) => void }} how
 *   the locks' names begin with `prefix`; `onTakenOver` hears that another tab took a held one
 */
function velkoraRecordingLock({ prefix, waitMilliseconds, onTakenOver }) {
  /** @type {?function(unknown): void} */
  let release = null;
  let heldId = '';
  const tabs = typeof BroadcastChannel === 'function' ? new BroadcastChannel(`${prefix}locks`) : null;
  if (tabs)
    tabs.onmessage = (event) => {
      if (event.data && event.data.asks && release && event.data.asks === heldId)
        tabs.postMessage({ holds: heldId });
    };

  /**
   * Holds the recording's lock: taken from another tab where `steal`, else
   * waited for while no live tab holds it. Whether it is held.
   * @param {string} id
   * @param {boolean} steal
   * @returns {Promise<boolean>}
   */
  function hold(id, steal) {
    if (!navigator.locks)
      return Promise.resolve(true);
    const giveUp = new AbortController();
    const wait = AbortSignal.timeout(waitMilliseconds);
    const options = steal ? { steal: true } : { signal: AbortSignal.any ? AbortSignal.any([giveUp.signal, wait]) : wait };
    const answered = (event) => {
      if (event.data && event.data.holds === id)
        giveUp.abort();
    };
    if (tabs && !steal && AbortSignal.any) {
      tabs.addEventListener('message', answered);
      tabs.postMessage({ asks: id });
    }
    return new Promise((resolve) => {
      navigator.locks.request(`${prefix}${id}`, options, (lock) => {
        if (!lock) {
          resolve(false);
          return undefined;
        }
        heldId = id;
        resolve(true);
        return new Promise((done) => { release = done; });
      }).catch(() => {
        if (heldId === id && release) {
          release = null;
          heldId = '';
          onTakenOver(id);
        }
        resolve(false); // or held by another tab, which answered or kept it past the wait
      });
    }).finally(() => tabs && tabs.removeEventListener('message', answered));
  }

  /** Lets go of the lock held, if any. */
  function letGo() {
    if (release)
      release(undefined);
    release = null;
    heldId = '';
  }

  /**
   * The recordings whose locks some tab holds, this one's included.
   * @returns {Promise<Set<string>>}
   */
  async function heldAnywhere() {
    try {
      const held = navigator.locks ? (await navigator.locks.query()).held : [];
      return new Set(held.map((lock) => lock.name).filter((name) => name.startsWith(prefix))
        .map((name) => name.slice(prefix.length)));
    } catch (error) {
      return new Set();
    }
  }

  return { hold, letGo, heldAnywhere };
}
