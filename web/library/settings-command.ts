// The menu bar's Preferences… item shows the Settings page: from a document
// it first leaves the document (asking before unsaved changes are lost).
import { closeDocument } from "@/core/actions";
import { registerCommandHandler } from "@/core/commands";
import { getDocState } from "@/core/store";
import { goToSection } from "./route";

export async function showSettings(): Promise<void> {
  if (getDocState().screen === "doc") {
    await closeDocument();
    if (getDocState().screen === "doc") return; // the user kept the document
  }
  goToSection("settings");
}

/** Registers the item; answers the function that removes it. */
export function registerSettingsCommand(): () => void {
  return registerCommandHandler("preferences", () => {
    void showSettings();
    return true;
  });
}
