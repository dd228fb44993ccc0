// @ts-check
// A change of the page's language reloads it: the text in hand and its
// settings wait in the browser's IndexedDB, which holds a text of any size
// the page takes, under a key that this tab's session storage keeps, and
// are taken again and dropped once the page is back. One that no page took
// (its tab was closed during the reload) is dropped by the next page once
// it is old. Without IndexedDB the text waits in the session storage itself
// where it fits there; where it does not, the page back says that it is to
// be opened again. A recording is not kept so: it is stored already.
'use strict';
/**
 * @param {{ texts: any, source: () => ?{ name: string, bytes: Uint8Array, recording: boolean },
 *           settingsNow: () => object, take: (bytes: Uint8Array, name: string, recording: boolean, settings: ?object) => void,
 *           refuse: (error: string) => void }} how
 *   `source` is the text in hand, `settingsNow` its settings; `take` takes a text back, `refuse` says one is lost
 */
function velkoraKeptSource({ texts, source, settingsNow, take, refuse }) {
  const keptKey = 'velkora.kept-source';
  const keptStore = 'velkora.kept-sources';
  const inKept = (work) => velkoraTransaction(keptStore, 'readwrite', work);
  async function keepForReload() {
    const held = source();
    if (!held || held.recording)
      return;
    try {
      const key = `${Date.now()}-${Math.random()}`;
      await inKept((store) => store.put({ name: held.name, bytes: held.bytes }, key));
      sessionStorage.setItem(keptKey, JSON.stringify({ key, settings: settingsNow() }));
      return;
    } catch (e) { /* no IndexedDB here: the session storage, where the text fits */ }
    try {
      let binary = '';
      for (let i = 0; i < held.bytes.length; i += 0x8000)
        binary += String.fromCharCode(...held.bytes.subarray(i, i + 0x8000));
      sessionStorage.setItem(keptKey, JSON.stringify({ name: held.name, bytes: btoa(binary), settings: settingsNow() }));
    } catch (e) {
      try { // too large for it: the page back says so, and the text is opened again by hand
        sessionStorage.setItem(keptKey, JSON.stringify({ name: held.name, lost: true }));
      } catch (nothing) { /* no session storage either: nothing can be said */ }
    }
  }
  // Every key begins with the time it was kept at.
  async function dropLeftBehind() {
    const oldest = Date.now() - texts.keptSourceMinutes * 60000;
    await inKept((store) => {
      const request = store.getAllKeys();
      request.onsuccess = () => request.result
        .filter((key) => !(Number(String(key).split('-')[0]) >= oldest))
        .forEach((key) => store.delete(key));
      return request;
    });
  }
  async function takeKept() {
    if (typeof indexedDB !== 'undefined' && indexedDB)
      await dropLeftBehind().catch(() => { /* no IndexedDB here: nothing was left in it */ });
    let kept = null;
    try {
      kept = JSON.parse(sessionStorage.getItem(keptKey));
      sessionStorage.removeItem(keptKey);
    } catch (e) { /* no session storage */ }
    const settings = kept && typeof kept.settings === 'object' ? kept.settings : null;
    if (kept && typeof kept.name === 'string' && kept.lost === true) {
      refuse(`${texts.keptLost}${kept.name}`);
      return;
    }
    if (kept && typeof kept.name === 'string' && typeof kept.bytes === 'string') {
      take(Uint8Array.from(atob(kept.bytes), (c) => c.charCodeAt(0)), kept.name, false, settings);
      return;
    }
    if (!kept || typeof kept.key !== 'string')
      return;
    try {
      const back = await inKept((store) => {
        const request = store.get(kept.key);
        store.delete(kept.key);
        return request;
      });
      if (back && typeof back.name === 'string' && back.bytes instanceof Uint8Array)
        take(back.bytes, back.name, false, settings);
    } catch (e) { /* gone with the browser's data: it is opened again by hand */ }
  }

  return { keepForReload, takeKept };
}
