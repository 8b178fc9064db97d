// Measures round trips through `call` (a function returning a promise): p50
// and p99 of single calls one after another, and calls per second with 100 in
// flight. Timings are taken in batches of ten calls, as the engine's clock is
// coarse.
async function measureRoundTrips(call) {
  for (let i = 0; i < 500; i++) await call();
  const batch = 10;
  const times = [];
  for (let b = 0; b < 400; b++) {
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
