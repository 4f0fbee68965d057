import AppEntry from "@/shell/AppEntry";

export const metadata = { title: "Tolvane" };

export default function AppPage() {
  return <AppEntry />;
}
