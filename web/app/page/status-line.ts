/**
 * The status line, `#status`: the page's last message, and after it the
 * host's notice, which stays at the end whatever the page says.
 */
import type { PageState } from '../page-state';

/** The notice once, at the end; a message that already holds it is shown as it is. */
export function statusLineText(message: string, notice: string): string {
  if (message.includes(notice)) return message;
  return message === '' ? notice : `${message} ${notice}`;
}

export class StatusLine {
  constructor(
    private readonly element: HTMLElement,
    private readonly state: Pick<PageState, 'status'>,
    private readonly notice: string,
  ) {}

  /** Replaces the message; the notice follows it. */
  show(message: string): void {
    this.state.status = message;
    this.element.textContent = statusLineText(message, this.notice);
  }
}
