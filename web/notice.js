// notice.js: a line the page shows over the world's banner band (bottom centre, where no
// control stands) when something the user relies on fails out of sight: the browser keeps
// no files for the page (a save's own failure is said on its slot's card). It takes no
// taps, is read out by screen readers (a status region) and goes after a while.
'use strict';

(() => {
  const SHOWN_MS = 12000;
  let timer = null;
  window.stepbeatNotice = {
    show(text) {
      const el = document.getElementById('notice');
      if (!el) return;
      el.textContent = text;
      el.hidden = false;
      clearTimeout(timer);
      timer = setTimeout(() => { el.hidden = true; }, SHOWN_MS);
    },
    // Goes at once if it says `text` (what it says no longer holds).
    hide(text) {
      const el = document.getElementById('notice');
      if (el && !el.hidden && el.textContent === text) el.hidden = true;
    },
  };
})();
