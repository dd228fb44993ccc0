// @ts-check
// Counting by sound: the microphone beside the counter while a recording
// runs (or before it, for the background), and a sound recording opened as a
// file. The module's click counter runs in the sound worker; the microphone's
// samples reach it from an audio worklet through a port of their own, so that
// this thread only shows what was heard and enters each interval's count.
// Every text, rule and number is the module's.
'use strict';
function velkoraSound({ module, labSource, $, texts, recorder, take }) {
  const lab = velkoraLabCalls(module);
  const json = (text) => JSON.parse(text);

  // The sound worker: the measurement's module and the worker's script, as the fit worker starts.
  let workerUrl = null;
  function soundWorker() {
    // The measurement's module, its calls and the worker's script, as one text.
    workerUrl = workerUrl || URL.createObjectURL(new Blob(
      [[labSource(), $('lab-calls-script').textContent, $('sound-worker-script').textContent].join('\n')],
      { type: 'text/javascript' }));
    const worker = new Worker(workerUrl);
    // Its notes and refusals in the page's language, from its first message on.
    worker.postMessage({ type: 'language', language: document.documentElement.lang });
    return worker;
  }
  // The worklet's script as a data: address: a worklet fetches its script as
  // a module, which a blob: address of a page opened from a file cannot give.
  const workletScript = () => `data:text/javascript;base64,${btoa($('sound-worklet-script').textContent)}`;

  const message = (text) => { $('mic-message').textContent = text; };

  // --- Listening: a session of the microphone, the worklet and the worker.
  let session = null; // { stream, context, worker, onInterval, background }
  function meterSize() {
    const canvas = $('mic-meter');
    const ratio = window.devicePixelRatio || 1;
    const box = canvas.getBoundingClientRect();
    return { width: Math.max(1, Math.round(box.width * ratio)), height: Math.max(1, Math.round(box.height * ratio)), ratio };
  }
  function showMeter(image) {
    if (!image)
      return;
    const canvas = $('mic-meter');
    if (canvas.width !== image.width || canvas.height !== image.height) {
      canvas.width = image.width;
      canvas.height = image.height;
    }
    canvas.getContext('2d').putImageData(new ImageData(image.bytes, image.width, image.height), 0, 0);
  }
  function showListening(on, background) {
    $('mic-stop').hidden = !on || background;
    $('mic-background-take').hidden = !on || !background;
    $('mic-meter-box').hidden = !on;
    showButtons();
    document.body.dataset.microphone = on ? (background ? 'background' : 'counting') : 'off';
  }
  function showButtons() {
    const running = Boolean(recorder.current());
    $('mic-start').hidden = Boolean(session) || !running;
    $('mic-background').hidden = Boolean(session) || running;
    $('mic-background-intro').hidden = running;
  }

  /**
   * Listens to the microphone, counting its clicks in intervals.
   * The intervals follow the wall clock (milliseconds since 1970, as the worker's clock reads it),
   * the first beginning at firstBeginsMs; the samples are counted by their own.
   * @param {{ intervalSeconds: number, firstBeginsMs: number, background: boolean,
   *           onInterval: ?function(object): void }} how
   */
  async function listen({ intervalSeconds, firstBeginsMs, background, onInterval }) {
    if (session)
      return;
    if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia || !window.AudioWorkletNode) {
      message(texts.micUnsupported);
      return;
    }
    let stream = null;
    try {
      // The browser's cleaning of speech takes clicks away: all of it off.
      stream = await navigator.mediaDevices.getUserMedia({
        audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false } });
    } catch (error) {
      message(error && error.name === 'NotAllowedError' ? texts.micDenied
              : error && (error.name === 'NotFoundError' || error.name === 'OverconstrainedError') ? texts.micMissing
                : texts.micFailed + ((error && error.message) || error));
      return;
    }
    const context = new AudioContext();
    try {
      await context.audioWorklet.addModule(workletScript());
    } catch (error) {
      stream.getTracks().forEach((t) => t.stop());
      context.close();
      message(texts.micFailed + ((error && error.message) || error));
      return;
    }
    const source = context.createMediaStreamSource(stream);
    const node = new AudioWorkletNode(context, 'velkora-clicks', { numberOfInputs: 1, numberOfOutputs: 1 });
    const mute = context.createGain();
    mute.gain.value = 0; // the graph runs only towards its destination; the class hears nothing
    source.connect(node);
    node.connect(mute);
    mute.connect(context.destination);
    const worker = soundWorker();
    const channel = new MessageChannel();
    node.port.postMessage({ port: channel.port1 }, [channel.port1]);
    session = { stream, context, worker, onInterval, background };
    worker.onmessage = (event) => heard(event.data);
    worker.onerror = (event) => { event.preventDefault(); message(texts.micFailed + (event.message || '')); stop(); };
    worker.postMessage({ type: 'listen', port: channel.port2, sampleRate: context.sampleRate, intervalSeconds,
                         firstBeginsMs, meter: null }, [channel.port2]);
    showListening(true, background);
    worker.postMessage({ type: 'meter', meter: meterSize() });
    const [track] = stream.getAudioTracks();
    track.addEventListener('ended', () => { message(texts.micEnded); stop(); });
    track.addEventListener('mute', () => message(texts.micEnded));
    track.addEventListener('unmute', () => message(''));
    message(texts.micLearning);
    if (context.state === 'suspended')
      context.resume();
  }
  function heard(answer) {
    if (!session)
      return;
    const start = performance.now(); // the thread's share of listening, for the page's benchmark
    handle(answer);
    performance.measure('velkora-heard', { start });
  }
  function handle(answer) {
    if (answer.type === 'failed') {
      message(texts.micFailed + answer.error);
      stop();
      return;
    }
    if (answer.type === 'background') {
      if (answer.ok) {
        $('fit-background').value = answer.value;
        $('fit-background').dispatchEvent(new Event('change', { bubbles: true }));
      }
      message(answer.message);
      stop();
      return;
    }
    if (answer.type !== 'heard')
      return;
    $('mic-status').textContent = answer.learning ? texts.micLearning : answer.status;
    if ($('mic-message').textContent === texts.micLearning && !answer.learning)
      message('');
    showMeter(answer.meter);
    document.body.dataset.microphoneSamples = answer.samples;
    for (const interval of answer.intervals)
      if (session.onInterval)
        session.onInterval(interval);
  }
  function stop() {
    if (!session)
      return;
    const { stream, context, worker, background } = session;
    session = null;
    if (!background)
      recorder.microphoneCounts(-1);
    stream.getTracks().forEach((t) => t.stop());
    context.close();
    worker.terminate();
    showListening(false, false);
  }
  window.addEventListener('resize', () => { if (session) session.worker.postMessage({ type: 'meter', meter: meterSize() }); });
  document.addEventListener('visibilitychange', () => {
    if (session && document.visibilityState === 'hidden')
      message(texts.micHidden);
  });

  const wallNow = () => performance.timeOrigin + performance.now();
  // The recording's intervals from now on, the one that runs among them (its
  // live time the part heard), each entered as soon as it ends.
  function countIntoRecording() {
    const r = recorder.current();
    if (!r)
      return;
    const elapsed = recorder.localNow() - r.loadingEndedSeconds;
    const first = Math.max(0, Math.floor(elapsed / r.intervalSeconds));
    recorder.microphone(true);
    recorder.microphoneCounts(first);
    listen({ intervalSeconds: r.intervalSeconds, firstBeginsMs: wallNow() + (first * r.intervalSeconds - elapsed) * 1000,
             background: false,
             onInterval: (interval) => {
               recorder.enterClicks(first + Number(interval.index), Number(interval.counts), interval.liveSeconds,
                                    interval.clicks);
               message(interval.warning);
             } });
  }
  $('mic-start').addEventListener('click', countIntoRecording);
  $('mic-stop').addEventListener('click', () => { recorder.microphone(false); stop(); });
  $('mic-background').addEventListener('click', () => {
    listen({ intervalSeconds: 10, firstBeginsMs: wallNow(), background: true, onInterval: null });
  });
  $('mic-background-take').addEventListener('click', () => { if (session) session.worker.postMessage({ type: 'background' }); });
  recorder.onChange(() => {
    if (session && !session.background && !recorder.current())
      stop();
    showButtons();
    if (recorder.current() && recorder.microphoneInterrupted())
      message(texts.micInterrupted);
  });
  showButtons();

  // --- A sound recording opened or dropped: counted in a worker of its own, with progress and a way out.
  let counting = null;
  function showCounting(on) {
    $('sound-status').hidden = !on;
    document.body.dataset.sound = on ? 'counting' : document.body.dataset.sound || '';
  }
  function endCounting(text) {
    if (counting)
      counting.terminate();
    counting = null;
    showCounting(false);
    $('sound-message').textContent = text;
  }
  // What the browser decodes (MP3, M4A, Ogg, WebM), at 24 kHz (the clicks' sound lies far below
  // 12 kHz), handed to the worker that counts it.
  async function decodeInto(worker, file, job) {
    try {
      const decoder = new OfflineAudioContext(1, 1, texts.decodedRate);
      const audio = await decoder.decodeAudioData(await file.arrayBuffer());
      if (worker !== counting)
        return;
      const channels = Array.from({ length: audio.numberOfChannels }, (_, c) => audio.getChannelData(c));
      worker.postMessage({ type: 'decoded', channels, sampleRate: audio.sampleRate, ...job },
                         channels.map((c) => c.buffer));
    } catch (error) {
      endCounting(texts.soundUndecodable);
      document.body.dataset.sound = 'refused';
    }
  }
  function countFile(file, kind, separator) {
    endCounting('');
    const settings = json(lab.velkora_sound_settings($('sound-interval').value.trim(), $('sound-loading-ended').value.trim()));
    if (!settings.ok) {
      $('sound-file').open = true;
      $('sound-message').textContent = settings.error;
      document.body.dataset.sound = 'refused';
      return;
    }
    const job = { intervalSeconds: settings.intervalSeconds, loadingEndedSeconds: settings.loadingEndedSeconds };
    const worker = soundWorker();
    counting = worker;
    $('sound-progress').value = 0;
    showCounting(true);
    worker.onmessage = (event) => {
      const answer = event.data;
      if (worker !== counting)
        return;
      if (answer.type === 'progress') {
        $('sound-progress').value = answer.share;
        $('sound-progress-caption').textContent = `${texts.soundCounting}: ${answer.text}`;
      } else if (answer.type === 'counted') {
        endCounting(answer.ok ? answer.notes.join(' ') : texts.soundFailed + answer.error);
        document.body.dataset.sound = answer.ok ? 'counted' : 'refused';
        if (answer.ok)
          take(new TextEncoder().encode(answer.csv), file.name);
      } else if (answer.type === 'length') {
        // Decoded only where the browser can hold it whole; refused at once where not.
        if (answer.refused) {
          endCounting(answer.refused);
          document.body.dataset.sound = 'refused';
        } else {
          decodeInto(worker, file, job);
        }
      } else if (answer.type === 'failed') {
        endCounting(texts.soundFailed + answer.error);
        document.body.dataset.sound = 'refused';
      }
    };
    worker.onerror = (event) => { event.preventDefault(); endCounting(texts.soundFailed + (event.message || '')); };
    worker.postMessage(kind === 'wav' ? { type: 'file', file, ...job } : { type: 'length', file, separator });
  }
  $('sound-cancel').addEventListener('click', () => {
    endCounting(texts.soundCancelled);
    document.body.dataset.sound = 'cancelled';
  });

  // A file's first bytes: a sound recording, or a table for the reader.
  async function kindOf(file) {
    const head = new Uint8Array(await file.slice(0, 64).arrayBuffer());
    const at = module._malloc(head.length + 1);
    module.HEAPU8.set(head, at);
    const kind = JSON.parse(lab.velkora_sound_kind(at, head.length)).kind;
    module._free(at);
    return kind;
  }
  return { countFile, kindOf, stop };
}
