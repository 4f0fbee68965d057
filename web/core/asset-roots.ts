// Folders whose files the desktop host serves as local images. The host
// checks the real path itself; the page mirrors the rule so that it never
// builds an asset address the host would refuse or should not be asked for.
import type { HostIpc } from "./host-ipc";
import { SHELL_COMMANDS } from "./shell-services";

export const FIXED_ASSET_ROOTS = ["/tmp", "/media", "/run/media", "/mnt"] as const;

// Until the host has told the page the user's home folder, the usual Linux
// home locations stand in for it.
const HOME_FALLBACK = ["/home", "/root"] as const;

const homes = new WeakMap<HostIpc, string | null>();

/** The allowed roots; the first call for a host starts asking it for the home folder. */
export function assetRoots(ipc: HostIpc): string[] {
  if (!homes.has(ipc)) {
    homes.set(ipc, null);
    ipc
      .invoke<string>(SHELL_COMMANDS.resolveDirectory, { directory: "home" })
      .then((home) => {
        if (typeof home === "string" && home.startsWith("/") && home !== "/") homes.set(ipc, home);
      })
      .catch(() => undefined);
  }
  const home = homes.get(ipc);
  return [...(home ? [home] : HOME_FALLBACK), ...FIXED_ASSET_ROOTS];
}
