export interface RequestOptions {
  query?: Record<string, string>;
}

/** The Web API client operations the Play store's requests need, giving reply bodies. */
export interface PlayHttp {
  get<T>(path: string, options?: RequestOptions): Promise<T>;
  post<T>(path: string, body?: unknown, options?: RequestOptions): Promise<T>;
  patch<T>(path: string, body?: unknown, options?: RequestOptions): Promise<T>;
  delete<T>(path: string, options?: RequestOptions): Promise<T>;
}
