// Type shape of the paged-media library's preview entry, which ships without declarations.
declare module "pagedjs" {
  export interface PagedFlow {
    total: number;
    pages: unknown[];
  }
  export class Previewer {
    constructor(options?: Record<string, unknown>);
    polisher: { styleEl?: HTMLStyleElement; destroy(): void };
    preview(
      content: DocumentFragment | undefined,
      stylesheets: (string | Record<string, string>)[],
      renderTo: Element,
    ): Promise<PagedFlow>;
  }
}
