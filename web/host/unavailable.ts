// The one answer a desktop-only service gives in a browser: a rejection with this text.
export function unavailableInBrowser(service: string): string {
  return `${service} 仅在桌面端可用，浏览器中无法使用`;
}

export function rejectInBrowser<T>(service: string): Promise<T> {
  return Promise.reject(unavailableInBrowser(service));
}
