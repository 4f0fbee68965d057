import { Workspace } from "@/shell/Workspace";
import { appMetadata } from "@/site/metadata";

export const metadata = appMetadata();

export default function AppPage() {
  return <Workspace />;
}
