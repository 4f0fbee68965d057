"use client";
// The settings section of the library screen. Only the About row for now;
// the preference rows join it with the settings page itself.
import { siteConfig } from "@/site/config";
import { isDesktop } from "@/shell/bridge";
import { Card, CardBody, CardHead } from "@/shell/ui";
import { DashboardPage } from "./frame";

export function SettingsPage() {
  return (
    <DashboardPage title="Settings" subtitle="These choices are kept on this computer." width="narrow">
      <Card>
        <CardHead>About</CardHead>
        <CardBody>
          <div className="tq-dash-setting">
            <div>
              <div className="tq-dash-setting-title">
                {siteConfig.name} {siteConfig.version}
              </div>
              <div className="tq-dash-setting-hint">
                {isDesktop() ? "The desktop program." : "The web version. Files stay on your computer."}
              </div>
            </div>
          </div>
        </CardBody>
      </Card>
    </DashboardPage>
  );
}
