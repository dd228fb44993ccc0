// @ts-check
// The module's texts, each on its cell in the brush colour, in the
// browser's font at the desktop's size, its baseline where the desktop has
// it; measured and rendered on a canvas of their own, into the module's
// memory, when the module draws them (see picture.h). The cells measured and
// rendered so far are kept: a chart drawn again (a click, a move on the map)
// mostly has the texts it had.
'use strict';
/**
 * @param {{ font: () => { pixelSize: number, family: string, ink: number }, colour: (bgr: number) => string }} how
 *   `font` is the charts' font as the module gives it, `colour` a colour of the module's as CSS
 */
function velkoraTextCells({ font, colour }) {
  const textCanvas = document.createElement('canvas');
  const textContext = textCanvas.getContext('2d', { willReadFrequently: true });
  let textRatio = 0; // of the font the context has; 0 where it has none
  function useFont(ratio) {
    if (ratio !== textRatio) {
      textContext.font = `${font().pixelSize * ratio}px ${font().family}`;
      textContext.textBaseline = 'alphabetic';
      textRatio = ratio;
    }
  }
  const measuredCells = new Map(); // by ratio and text: {ascent, cell}
  const renderedCells = new Map(); // by ratio, brush, size and text: the pixels
  function measured(text, ratio) {
    const key = `${ratio} ${text}`;
    let known = measuredCells.get(key);
    if (known === undefined) {
      useFont(ratio);
      const metrics = textContext.measureText(text);
      const ascent = Math.ceil(metrics.fontBoundingBoxAscent);
      known = { ascent, cell: [Math.ceil(metrics.width), ascent + Math.ceil(metrics.fontBoundingBoxDescent)] };
      if (measuredCells.size >= 4096)
        measuredCells.clear();
      measuredCells.set(key, known);
    }
    return known;
  }
  /**
   * A text's cell: its width and height in device pixels.
   * @param {string} text
   * @param {number} ratio
   */
  function measure(text, ratio) {
    return measured(text, ratio).cell;
  }
  // Into width x height pixels at the address in the module's memory, the size it made room for.
  function render(into, text, ratio, brush, address, width, height) {
    const key = `${ratio} ${brush} ${width} ${height} ${text}`;
    const kept = renderedCells.get(key);
    if (kept !== undefined) {
      into.HEAPU8.set(kept, address);
      return;
    }
    const { ascent } = measured(text, ratio);
    if (textCanvas.width < width || textCanvas.height < height) {
      textCanvas.width = Math.max(textCanvas.width, width);
      textCanvas.height = Math.max(textCanvas.height, height);
      textRatio = 0; // a canvas that changes its size forgets its font
    }
    useFont(ratio);
    textContext.fillStyle = colour(brush);
    textContext.fillRect(0, 0, width, height);
    textContext.fillStyle = colour(font().ink);
    textContext.fillText(text, 0, ascent);
    const pixels = textContext.getImageData(0, 0, width, height).data;
    into.HEAPU8.set(pixels, address);
    if (renderedCells.size >= 1024)
      renderedCells.clear();
    renderedCells.set(key, pixels);
  }

  return { measure, render };
}
