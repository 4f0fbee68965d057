"use client";
// Shown above the document while the file changed on disk under unsaved edits.
import { useEffect, useState } from "react";
import { repairDocument } from "@/check/repair";
import { icons } from "@/ui/icons";
import { LineDiff } from "./line-diff-view";
import { NoticeBar } from "@/ui/notice-bar";
import { docActions, getDocState, useDocState } from "@/core/store";
import { Button, Dialog } from "@/ui";

const RefreshIcon = icons.refresh;

export function DiskChangeBanner() {
  const external = useDocState((s) => s.external);
  const source = useDocState((s) => s.source);
  const [comparing, setComparing] = useState(false);
  // The dialog closes by itself when the banner's version goes away.
  useEffect(() => {
    if (!external) setComparing(false);
  }, [external]);
  if (!external) return null;
  // What "Load the disk version" would show: the disk text after the repair,
  // so the comparison never lists what the repair alone changes.
  const disk = repairDocument(external.text);
  const load = () => {
    const ext = getDocState().external;
    if (ext) docActions.reload(ext.text, ext.mtime, ext.form);
  };
  const keep = () => {
    const ext = getDocState().external;
    if (ext) docActions.keepMine(ext.mtime);
  };
  return (
    <>
      <NoticeBar
        icon={<RefreshIcon />}
        actions={
          <>
            <Button variant="ghost" onClick={() => setComparing(true)}>
              Compare
            </Button>
            <Button variant="secondary" onClick={load}>
              Load the disk version
            </Button>
            <Button variant="primary" onClick={keep}>
              Keep mine
            </Button>
          </>
        }
      >
        <strong>This file changed on disk</strong> while you have edits that are not saved. Nothing has been overwritten.
      </NoticeBar>
      <Dialog
        open={comparing}
        onClose={() => setComparing(false)}
        title="Your edits and the file on disk"
        description="Red lines are in your version only. Green lines are in the version on disk."
        className="tq-compare-dialog"
        footer={
          <Button variant="secondary" onClick={() => setComparing(false)}>
            Close
          </Button>
        }
      >
        <div style={{ maxWidth: 720 }}>
          <LineDiff before={source} after={disk} />
        </div>
      </Dialog>
    </>
  );
}
