// @ts-check
// The recording's rows on its screen: the last few, newest first, the
// earlier ones folded away; each holds its count in a field to correct and a
// button to delete it (a gap, "missing" or "missed", says so in its field).
// A deletion is offered to be undone until anything else is stored.
'use strict';
/**
 * @param {{ $: (id: string) => any, texts: any,
 *           correct: (row: any, typed: string, field: HTMLInputElement, problem: HTMLElement) => void,
 *           remove: (row: any) => void, undo: (before: string, after: string) => void }} how
 *   `correct` enters a row's correction (its field and the place for its message given), `remove` deletes
 *   a row, `undo` puts back the text from before a deletion where the text after it is still the stored one
 */
function velkoraRecordingRows({ $, texts, correct, remove, undo }) {
  /** @type {?{ before: string, after: string }} */
  let offer = null; // a deleted row's way back: the text before and after the deletion

  function rowOf(row) {
    const tr = document.createElement('tr');
    const when = document.createElement('td');
    when.textContent = row.interval;
    const value = document.createElement('td');
    const field = document.createElement('input');
    field.value = row.value;
    field.placeholder = row.missing ? texts.recMissing : row.missed ? texts.recMissed : '';
    field.inputMode = 'numeric';
    field.setAttribute('aria-label', `${texts.recColValue} ${row.interval}`);
    const problem = document.createElement('span');
    problem.className = 'row-error';
    field.addEventListener('change', () => {
      const typed = field.value.trim();
      if (typed !== row.value)
        correct(row, typed, field, problem);
    });
    value.append(field, problem);
    const actions = document.createElement('td');
    if (!row.missing) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = texts.recDelete;
      button.setAttribute('aria-label', `${texts.recDelete} ${row.interval}`);
      button.addEventListener('click', () => remove(row));
      actions.append(button);
    }
    tr.append(when, value, actions);
    return tr;
  }

  /**
   * The rows as the module's view of the recording lists them, oldest first.
   * @param {any[]} rows
   */
  function show(rows) {
    const newestFirst = rows.slice().reverse();
    const recent = newestFirst.slice(0, texts.recentRows);
    const earlier = newestFirst.slice(texts.recentRows);
    $('rec-rows').tBodies[0].replaceChildren(...recent.map(rowOf));
    $('rec-earlier-rows').tBodies[0].replaceChildren(...earlier.map(rowOf));
    $('rec-earlier').hidden = earlier.length === 0;
    $('rec-earlier-summary').textContent = `${texts.recEarlierRows} (${earlier.length})`;
  }

  /**
   * @param {string} before the text before the deletion
   * @param {string} after the text after it, stored now
   * @param {string} interval the deleted row's, as the screen names it
   */
  function offerUndo(before, after, interval) {
    offer = { before, after };
    $('rec-undo-text').textContent = `${texts.recDeleted} (${interval})`;
    $('rec-undo').hidden = false;
    $('rec-undo-button').focus();
  }
  function hideUndo() {
    offer = null;
    $('rec-undo').hidden = true;
  }
  $('rec-undo-button').addEventListener('click', () => {
    const wanted = offer;
    hideUndo();
    if (wanted)
      undo(wanted.before, wanted.after);
  });

  return { show, offerUndo, hideUndo };
}
