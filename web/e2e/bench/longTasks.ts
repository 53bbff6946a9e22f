// Benchmarks only: takes apart the long main-thread gaps of a traced Chromium run. The page marks each gap
// it saw (a user-timing measure "main-thread gap") and each timed run ("<case> #<run>"); for every gap this
// lists the main thread's tasks inside it, how much of each was garbage collection (V8's, and the sweeping of
// Blink's C++ heap, which runs as tasks of its own), how much of its time the thread was on a CPU (the rest it
// waited for one), and the script calls and other work that took the rest.

/** The trace categories the analysis reads. */
export const TRACE_CATEGORIES = [
  "toplevel",
  "blink.user_timing",
  "devtools.timeline",
  "disabled-by-default-devtools.timeline",
  "v8",
  "v8.execute",
  "disabled-by-default-v8.gc",
  "IndexedDB",
  "disabled-by-default-v8.cpu_profiler",
];

interface TraceEvent {
  name: string;
  cat: string;
  ph: string;
  ts: number;
  dur?: number;
  /** Time the thread was on a CPU during the event. */
  tdur?: number;
  pid: number;
  tid: number;
  id?: string;
  id2?: { local?: string; global?: string };
  args?: {
    name?: string;
    src_file?: string;
    data?: {
      functionName?: string;
      url?: string;
      lineNumber?: number;
      type?: string;
      startTime?: number;
      cpuProfile?: { nodes?: ProfileNode[]; samples?: number[] };
      timeDeltas?: number[];
    };
  };
}

interface ProfileNode {
  id: number;
  parent?: number;
  callFrame: { functionName?: string; url?: string; lineNumber?: number };
}

/** The main thread's sampled call stacks: when each sample was taken and its innermost frame. */
interface Samples {
  ts: number[];
  leaf: ProfileNode[];
  nodes: Map<number, ProfileNode>;
}

/** The samples of the profile taken on the given thread (category disabled-by-default-v8.cpu_profiler). */
function samplesOf(events: readonly TraceEvent[], pid: number, tid: number): Samples {
  const nodes = new Map<number, ProfileNode>();
  const out: Samples = { ts: [], leaf: [], nodes };
  const profile = events.find((e) => e.name === "Profile" && e.pid === pid && e.tid === tid);
  if (!profile) return out;
  let t = profile.args?.data?.startTime ?? profile.ts;
  for (const e of events) {
    if (e.name !== "ProfileChunk" || e.pid !== pid || e.id !== profile.id) continue;
    for (const n of e.args?.data?.cpuProfile?.nodes ?? []) nodes.set(n.id, n);
    const samples = e.args?.data?.cpuProfile?.samples ?? [];
    const deltas = e.args?.data?.timeDeltas ?? [];
    samples.forEach((id, i) => {
      t += deltas[i] ?? 0;
      const n = nodes.get(id);
      if (n) {
        out.ts.push(t);
        out.leaf.push(n);
      }
    });
  }
  return out;
}

const frameName = (n: ProfileNode) => {
  const f = n.callFrame;
  const file = (f.url ?? "").replace(/^.*\//, "").replace(/\?.*$/, "");
  return (f.functionName || "(anonymous)") + (file ? ` ${file}:${(f.lineNumber ?? 0) + 1}` : "");
};

/** The functions the samples in [start, end) were in, innermost first and with the page's own caller. */
function sampledIn(s: Samples, start: number, end: number): string {
  const counts = new Map<string, number>();
  let total = 0;
  for (let i = 0; i < s.ts.length; i++) {
    if (s.ts[i] < start || s.ts[i] >= end) continue;
    total++;
    const leaf = s.leaf[i];
    // the nearest frame of the page's own script names the caller of engine work (GC, idle, builtins)
    let own: ProfileNode | undefined = leaf;
    while (own && !/\.js/.test(own.callFrame.url ?? "")) own = own.parent === undefined ? undefined : s.nodes.get(own.parent);
    const label = frameName(leaf) + (own && own !== leaf ? ` < ${frameName(own)}` : "");
    counts.set(label, (counts.get(label) ?? 0) + 1);
  }
  if (total === 0) return "";
  const top = [...counts].sort((a, b) => b[1] - a[1]).slice(0, 4);
  return `samples ${total}: ` + top.map(([k, v]) => `${k} ${Math.round((v * 100) / total)}%`).join(", ");
}

interface Span {
  name: string;
  start: number;
  end: number;
}

const GC = /^(MinorGC|MajorGC|V8\.GC|BlinkGC|CppGC|ThreadState::|V8\.Heap)/;
const SCRIPT = /^(FunctionCall|v8\.callFunction|EvaluateScript|v8\.run|v8\.compile|TimerFire|EventDispatch|FireAnimationFrame|RunMicrotasks|V8\.RunMicrotasks)$/;

/** The user-timing measures of the trace (ts in microseconds). */
function measures(events: readonly TraceEvent[]): Span[] {
  const open = new Map<string, TraceEvent>();
  const out: Span[] = [];
  for (const e of events) {
    if (e.cat !== "blink.user_timing" || (e.ph !== "b" && e.ph !== "e")) continue;
    const id = `${e.name}|${e.id ?? e.id2?.local ?? e.id2?.global ?? ""}`;
    if (e.ph === "b") open.set(id, e);
    else {
      const b = open.get(id);
      if (b) out.push({ name: e.name, start: b.ts, end: e.ts });
      open.delete(id);
    }
  }
  return out.sort((a, b) => a.start - b.start);
}

/** The pid and tid of the renderer main thread that recorded the measures. */
function mainThread(events: readonly TraceEvent[]): { pid: number; tid: number } | null {
  const pid = events.find((e) => e.cat === "blink.user_timing")?.pid;
  const meta = events.find((e) => e.ph === "M" && e.name === "thread_name" && e.pid === pid && e.args?.name === "CrRendererMain");
  return meta ? { pid: meta.pid, tid: meta.tid } : null;
}

interface Node {
  e: TraceEvent;
  end: number;
  children: Node[];
}

/** The complete events of one thread as a forest (events nest by time). */
function forest(events: readonly TraceEvent[]): Node[] {
  const xs = events.filter((e) => e.ph === "X" && typeof e.dur === "number").sort((a, b) => a.ts - b.ts || b.dur! - a.dur!);
  const roots: Node[] = [];
  const stack: Node[] = [];
  for (const e of xs) {
    const node: Node = { e, end: e.ts + e.dur!, children: [] };
    while (stack.length > 0 && stack[stack.length - 1].end <= e.ts) stack.pop();
    (stack.length > 0 ? stack[stack.length - 1].children : roots).push(node);
    stack.push(node);
  }
  return roots;
}

/** A task that is garbage collection: V8's, or Blink's C++ heap (Oilpan) sweeping, posted from cppgc. */
const isGcTask = (n: Node) => GC.test(n.e.name) || /cppgc|blink\/renderer\/platform\/heap/.test(n.e.args?.src_file ?? "");

/** What a task was, in a few words: garbage collection (whose), or the script call or other work that took most of it. */
function taskKind(task: Node): string {
  const src = [task, ...task.children].map((n) => n.e.args?.src_file).find((f) => f) ?? "";
  if (isGcTask(task) || task.children.some(isGcTask) || /v8\/src\/(heap|handles)/.test(src)) {
    const gc = /cppgc/.test(src) ? "the C++ heap's sweeping" : /handles/.test(src) ? "V8's weak-handle callbacks" : "V8's";
    return `garbage collection, ${gc}`;
  }
  const scripts = outermost(task, SCRIPT).sort((a, b) => b.e.dur! - a.e.dur!);
  return scripts.length ? scriptLabel(scripts[0]) : (src.replace(/^.*\//, "") || task.e.name);
}

/** The outermost descendants of `n` whose name matches. */
function outermost(n: Node, re: RegExp, out: Node[] = []): Node[] {
  for (const c of n.children) {
    if (re.test(c.e.name) || (re === GC && isGcTask(c))) out.push(c);
    else outermost(c, re, out);
  }
  return out;
}

const ms = (us: number) => (us / 1000).toFixed(1);

function scriptLabel(n: Node): string {
  const d = n.e.args?.data;
  if (d?.functionName || d?.url) {
    const file = (d.url ?? "").replace(/^.*\//, "").replace(/\?.*$/, "");
    return `${d.functionName || "(anonymous)"} ${file}:${d.lineNumber ?? "?"}`;
  }
  return d?.type ? `${n.e.name} ${d.type}` : n.e.name;
}

/** What one task did: its GC time, its script calls and its other children, largest first. */
function describeTask(task: Node, samples: Samples): string {
  const gcs = outermost(task, GC);
  const gc = gcs.reduce((t, n) => t + n.e.dur!, 0);
  const scripts = outermost(task, SCRIPT).filter((n) => !GC.test(n.e.name));
  const gcKinds = new Map<string, number>();
  for (const g of gcs) gcKinds.set(g.e.name, (gcKinds.get(g.e.name) ?? 0) + g.e.dur!);
  const parts = [`task ${ms(task.e.dur!)} ms, on CPU ${task.e.tdur === undefined ? "?" : ms(task.e.tdur)} ms (${task.e.name})`];
  if (gc > 0) parts.push(`GC ${ms(gc)} ms [${[...gcKinds].map(([k, v]) => `${k} ${ms(v)}`).join(", ")}]`);
  else if (isGcTask(task)) parts.push("GC: the C++ heap's sweeping");
  const top = scripts.sort((a, b) => b.e.dur! - a.e.dur!).slice(0, 3);
  for (const s of top) {
    const inner = outermost(s, GC).reduce((t, n) => t + n.e.dur!, 0);
    parts.push(`${scriptLabel(s)} ${ms(s.e.dur!)} ms${inner > 0 ? ` (GC inside ${ms(inner)})` : ""}`);
  }
  if (top.length === 0) {
    const kids = [...task.children].sort((a, b) => b.e.dur! - a.e.dur!).slice(0, 3);
    for (const k of kids) parts.push(`${k.e.name} ${ms(k.e.dur!)} ms`);
  }
  const sampled = sampledIn(samples, task.e.ts, task.end);
  return parts.join("; ") + (sampled ? "\n        " + sampled : "");
}

/**
 * For each long gap the page marked: the run it fell in, the main thread's busy time inside it and its tasks
 * of `minTaskMs` or more, each taken apart; then the GC share of all the gaps.
 */
export function describeLongGaps(trace: { traceEvents: TraceEvent[] }, minTaskMs = 2): string {
  const events = trace.traceEvents;
  const main = mainThread(events);
  if (!main) return "no renderer main thread with user timing in the trace";
  const spans = measures(events);
  const gaps = spans.filter((s) => s.name === "main-thread gap");
  const runs = spans.filter((s) => s.name !== "main-thread gap");
  const tasks = forest(events.filter((e) => e.pid === main.pid && e.tid === main.tid));
  const samples = samplesOf(events, main.pid, main.tid);
  const lines: string[] = [];
  let gapTotal = 0;
  let busyTotal = 0;
  let gcTotal = 0;
  let cpuTotal = 0;
  for (const g of gaps) {
    const run = runs.find((r) => r.start <= g.start && g.end <= r.end + 1000)?.name ?? "(between runs)";
    const inside = tasks.filter((t) => t.end > g.start && t.e.ts < g.end);
    const busy = inside.reduce((t, n) => t + Math.min(n.end, g.end) - Math.max(n.e.ts, g.start), 0);
    // the share of a task's CPU time that falls inside the gap, counted in proportion to its wall time
    const cpu = inside.reduce((t, n) => t + ((n.e.tdur ?? n.e.dur!) * (Math.min(n.end, g.end) - Math.max(n.e.ts, g.start))) / Math.max(1, n.e.dur!), 0);
    const clip = (n: Node) => Math.max(0, Math.min(n.end, g.end) - Math.max(n.e.ts, g.start));
    const gc = inside.reduce((t, n) => t + (isGcTask(n) ? clip(n) : outermost(n, GC).reduce((u, c) => u + clip(c), 0)), 0);
    gapTotal += g.end - g.start;
    busyTotal += busy;
    gcTotal += gc;
    cpuTotal += cpu;
    lines.push(`gap ${ms(g.end - g.start)} ms in ${run}: ${inside.length} tasks, busy ${ms(busy)} ms (on CPU ${ms(cpu)} ms), GC ${ms(gc)} ms`);
    for (const t of inside.filter((n) => n.e.dur! >= minTaskMs * 1000)) lines.push("    " + describeTask(t, samples));
  }
  lines.push(`${gaps.length} gaps over 16 ms, ${ms(gapTotal)} ms in all: main thread busy ${ms(busyTotal)} ms (on CPU ${ms(cpuTotal)} ms), of it GC ${ms(gcTotal)} ms`);
  // per case: the longest task by the time the thread was on a CPU, which the machine's load barely changes
  const byCase = new Map<string, { all: number; warm: number; what: string }>();
  for (const r of runs) {
    const [name, run] = r.name.split(" #");
    // the run's tasks: those begun inside it, and the one it began in (the timer task that starts the save)
    const own = tasks.filter((t) => t.e.ts < r.end && (t.e.ts >= r.start || (t.end > r.start && r.start - t.e.ts < 2000)));
    // a task's CPU time counted for the part of it inside the run (the last one goes on with untimed work)
    const inRun = (t: Node) => (Math.min(t.e.tdur ?? t.e.dur!, t.e.dur!) * (Math.min(t.end, r.end) - Math.max(t.e.ts, r.start))) / Math.max(1, t.e.dur!);
    const cpu = Math.max(0, ...own.map(inRun));
    const c = byCase.get(name) ?? { all: 0, warm: 0, what: "" };
    if (cpu > c.all) c.what = taskKind(own.find((t) => inRun(t) === cpu)!);
    c.all = Math.max(c.all, cpu);
    if (run !== "0") c.warm = Math.max(c.warm, cpu);
    byCase.set(name, c);
  }
  lines.push("longest main-thread task by its CPU time, per case (all runs / warm runs):");
  for (const [name, c] of byCase) lines.push(`  ${name.padEnd(14)} ${ms(c.all).padStart(7)} ms / ${ms(c.warm).padStart(7)} ms${c.what ? `  (the longest: ${c.what})` : ""}`);
  return lines.join("\n");
}
