/** Resolves at the next animation frame: a panel lets its busy state paint before a long run starts. */
export const nextFrame = (): Promise<void> => new Promise<void>((ok) => requestAnimationFrame(() => ok()));
