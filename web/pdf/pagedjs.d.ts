// Type shape of the paged-media library's preview entry, which ships without declarations.
declare module "pagedjs" {
  export interface PagedFlow {
    total: number;
    pages: unknown[];
  }
  export interface PagedPage {
    element: HTMLElement;
  }
  export interface PagedHook<A extends unknown[]> {
    register(task: (...args: A) => unknown): void;
  }
  export interface PagedChunker {
    hooks: { beforePageLayout: PagedHook<[PagedPage, ...unknown[]]> };
    on(event: "renderedPage", listener: (page: PagedPage) => void): void;
  }
  export class Previewer {
    constructor(options?: Record<string, unknown>);
    chunker: PagedChunker;
    polisher: { styleEl?: HTMLStyleElement; destroy(): void };
    preview(
      content: DocumentFragment | undefined,
      stylesheets: (string | Record<string, string>)[],
      renderTo: Element,
    ): Promise<PagedFlow>;
  }
}
