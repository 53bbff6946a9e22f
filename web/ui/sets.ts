// Small operations on sets kept in React state, which are replaced rather than changed.

/** A copy of the set with the item taken out when it was in, else put in. */
export function toggledIn<T>(set: ReadonlySet<T>, item: T): Set<T> {
  const next = new Set(set);
  if (next.has(item)) next.delete(item);
  else next.add(item);
  return next;
}
