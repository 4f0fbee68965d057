// Where a clicked link in the canvas goes. The link preview panel registers
// itself here; until it does, links open in a new browsing context, as their
// rendered attributes say.

export type LinkPeek = (href: string, event: MouseEvent) => void;

let peek: LinkPeek = (href) => {
  window.open(href, "_blank", "noopener,noreferrer");
};

export function setLinkPeek(next: LinkPeek): void {
  peek = next;
}

export function peekLink(href: string, event: MouseEvent): void {
  peek(href, event);
}
