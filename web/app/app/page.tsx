// The document screen's sheets come with the page: its code loads after the
// first paint and must not then wait on a stylesheet. Its modules import them
// too, for the site's embedded demo.
import "@/editor/live/live.css";
import "@/editor/format/format.css";
import "@/editor/hover/hover.css";
import "@/shell/panels/panels.css";
import "@/links/links.css";
import "@/links/peek.css";
import { Workspace } from "@/shell/Workspace";
import { appMetadata } from "@/site/metadata";

export const metadata = appMetadata();

export default function AppPage() {
  return <Workspace />;
}
