// Measures round trips through `call` (a function returning a promise): p50
// and p99 of single calls one after another, and calls per second with 100 in
// flight. Single calls are timed in batches of a hundred, one after another,
// as the engine's clock ticks in whole milliseconds: a batch's time divided
// by its calls is known to 10 µs.
async function measureRoundTrips(call) {
  for (let i = 0; i < 500; i++) await call();
  const batch = 100;
  const times = [];
  for (let b = 0; b < 100; b++) {
    const start = performance.now();
    for (let i = 0; i < batch; i++) await call();
    times.push((performance.now() - start) / batch);
  }
  times.sort((a, b) => a - b);
  const total = 20000;
  let started = 0;
  let finished = 0;
  const begin = performance.now();
  await new Promise((resolve) => {
    function next() {
      if (started >= total) return;
      started++;
      call().then(() => {
        if (++finished === total) resolve();
        else next();
      });
    }
    for (let k = 0; k < 100; k++) next();
  });
  const seconds = (performance.now() - begin) / 1000;
  return {
    p50_ms: times[Math.floor(times.length * 0.5)],
    p99_ms: times[Math.floor(times.length * 0.99)],
    calls_per_second: total / seconds,
  };
}

// Runs a measurement each time `turn` (a function returning a promise)
// resolves with true, and hands its figures, as JSON text, to `report`.
async function measureOnEachTurn(call, turn, report) {
  while (await turn()) report(JSON.stringify(await measureRoundTrips(call)));
}
