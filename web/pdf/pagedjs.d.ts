// Type shape of the paged-media library's preview entry, which ships without declarations.
declare module "pagedjs" {
  export interface PagedFlow {
    total: number;
    pages: unknown[];
  }
  /** A set of layout hooks: a method named like a hook is called by it. */
  export class Handler {
    constructor(chunker: unknown, polisher: unknown, caller: unknown);
  }
  /** The handler classes every layout instantiates, in hook order; changed in place. */
  export const registeredHandlers: (new (...args: never[]) => object)[];
  export function registerHandlers(...handlers: (typeof Handler)[]): void;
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
