// @ts-check
// Joined to the module's own code: ccall as the page uses it, but every text
// goes in through the heap, never the module's stack. A file's text or a
// fit's record can be megabytes; the stack has a few, and a text on it that
// is too long corrupts the module's memory.
Module['heapCall'] = function (name, returnType, types, args) {
  const held = [];
  const encoder = new TextEncoder();
  const values = args.map((value, i) => {
    if (types[i] !== 'string')
      return value;
    const bytes = encoder.encode(value === null || value === undefined ? '' : String(value));
    const at = _malloc(bytes.length + 1);
    if (!at)
      throw new RangeError('memory'); // the page names it in its language
    HEAPU8.set(bytes, at);
    HEAPU8[at + bytes.length] = 0;
    held.push(at);
    return at;
  });
  try {
    return ccall(name, returnType, types.map((type) => (type === 'string' ? 'number' : type)), values);
  } finally {
    held.forEach((at) => _free(at));
  }
};
