// @ts-check
// The lab report: drawn for A4 when the page is printed, from the fit in
// hand: its title, the measurement's name and the date, the result, the
// picture at the paper's width and resolution, what was read, and the counts
// in columns of tables. Without a fit the page prints the simulation.
'use strict';
/**
 * @param {{ $: (id: string) => any, texts: any, lab: VelkoraLabCalls, separator: () => number,
 *           paintPicture: (canvas: HTMLCanvasElement, draw: (w: number, h: number, r: number) => string,
 *                          size?: { width: number, height: number }, ratio?: number) => any,
 *           showLines: (box: HTMLElement, tag: string, lines: string[]) => void, fitted: () => any,
 *           name: () => string }} how
 *   `fitted` is the fit in hand, `name` its measurement's
 */
function velkoraLabReport({ $, texts, lab, separator, paintPicture, showLines, fitted, name }) {
  const json = (text) => JSON.parse(text);
  function buildReport() {
    // A fit in hand prints as the lab report; without one the page prints the simulation.
    const result = fitted();
    document.body.classList.toggle('has-report', Boolean(result));
    if (!result)
      return;
    $('report-name').textContent = name().replace(/\.csv$/, '');
    const now = new Date();
    $('report-printed').textContent = json(lab.velkora_print_date(now.getFullYear(), now.getMonth() + 1, now.getDate(),
                                                                  now.getHours(), now.getMinutes())).text;
    showLines($('report-result'), 'p', result.result);
    showLines($('report-reading'), 'li', result.reading || []);
    const [width, height, ratio] = texts.reportPictureSize;
    paintPicture($('report-picture'), (w, h, r) => lab.velkora_measurement_picture(result.record, w, h, r, 1, separator(), 0),
                 { width, height }, ratio);
    // The counts in columns of tables, each with its header, as many on a page as fit.
    const tables = [];
    for (let from = 0; from < result.reportRows.length; from += texts.reportRowsPerColumn) {
      const table = document.createElement('table');
      const head = table.createTHead().insertRow();
      for (const key of ['reportStart', 'reportEnd', 'reportCounts']) {
        const th = document.createElement('th');
        th.textContent = texts[key];
        head.append(th);
      }
      const body = table.createTBody();
      for (const row of result.reportRows.slice(from, from + texts.reportRowsPerColumn)) {
        const tr = body.insertRow();
        row.forEach((cell) => { tr.insertCell().textContent = cell; });
      }
      tables.push(table);
    }
    $('report-tables').replaceChildren(...tables);
  }
  window.addEventListener('beforeprint', buildReport);
  $('print-report').addEventListener('click', () => {
    buildReport();
    window.print();
  });
}
