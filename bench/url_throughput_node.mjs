// Node's built-in URL on the same corpus: prints URLs per second as JSON.
import { readFileSync } from "node:fs";

const urls = readFileSync(process.argv[2], "utf8").split("\n").filter((line) => line.length > 0);
let sink = 0;
function pass() {
  for (const input of urls) {
    try {
      sink += new URL(input).href.length;
    } catch {
      sink += 1;
    }
  }
}
for (let i = 0; i < 20; ++i) pass();  // warm-up
const minSeconds = 2.0;
let passes = 0;
const start = process.hrtime.bigint();
let elapsed = 0;
while (elapsed < minSeconds) {
  pass();
  ++passes;
  elapsed = Number(process.hrtime.bigint() - start) / 1e9;
}
console.log(JSON.stringify({ urls: urls.length, passes, seconds: elapsed,
                             urls_per_second: (urls.length * passes) / elapsed, sink }));
