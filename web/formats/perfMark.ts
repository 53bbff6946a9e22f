// Named points in time that the benchmarks read (performance.getEntriesByName); nothing without a timeline.
export function perfMark(name: string): void {
  try {
    performance.mark(name);
  } catch {
    // no performance timeline
  }
}
