// The browser player's page. Everything a participant wrote reaches the page as JSON and is put
// into the document as text (textContent), never as markup.
"use strict";

const TEXTS = {
  ja: {
    namePrompt: "あなたの名前", join: "参加", send: "送信", participants: "参加者",
    character: "キャラクター", speakAs: "キャラクターとして話す", importCharacter: "キャラクターの読み込み",
    import: "読み込み", all: "すべて", newLines: "新しい行 ↓", connecting: "接続中…",
    connected: "接続しました", lost: "接続が切れました。再接続します…", reveal: "公開",
    ended: "サーバーが終了しました",
    takenOver: "このテーブルは別のページで開かれました",
    removed: "この卓から外されました",
    passwordPrompt: "この卓のパスワード", passwordHint: "パスワードはゲームマスターに聞いてください",
    joinAsGm: "GM として参加", gmPassword: "GM のパスワード", cancel: "やめる",
    proveGm: "GM のパスワードを入力…",
    whisper: "《秘話》", gm: "★", tooFast: "送信が速すぎます。少し待ってください",
    badRequest: "受け付けられない要求です", noName: "名前を入力してください",
    importHint: "キャラクターシートのクリップボード JSON、またはチャットパレットを貼り付けてください",
    noCharacter: "(なし)", you: "あなた: ",
  },
  en: {
    namePrompt: "Your name", join: "Join", send: "Send", participants: "Participants",
    character: "Character", speakAs: "Speak as the character", importCharacter: "Import a character",
    import: "Import", all: "All", newLines: "New lines ↓", connecting: "Connecting…",
    connected: "Connected", lost: "Connection lost. Reconnecting…", reveal: "Reveal",
    ended: "The server has ended the table",
    takenOver: "The table was opened in another page",
    removed: "You were removed from the table",
    passwordPrompt: "The table's password", passwordHint: "Ask the game master for the password",
    joinAsGm: "Join as the game master", gmPassword: "The game master's password", cancel: "Cancel",
    proveGm: "Enter the game master's password…",
    whisper: "《秘話》", gm: "★", tooFast: "Sending too fast; wait a moment",
    badRequest: "The request was not accepted", noName: "Enter a name",
    importHint: "Paste a character sheet's clipboard JSON or a chat palette",
    noCharacter: "(none)", you: "You: ",
  },
};

const language = (navigator.languages && navigator.languages[0] || navigator.language || "ja")
  .toLowerCase().startsWith("en") ? "en" : "ja";
const text = TEXTS[language];
// What a password's refusal says: in Japanese the station's own notice, which came with it.
const TROUBLE_TEXTS = {
  table: { wrong: "The password was wrong", wait: "Too many tries: try again in %s s" },
  gm: { wrong: "The game master's password was wrong; you are a player",
        wait: "Too many tries: try again in %s s" },
};
document.documentElement.lang = language;

const MAX_LINES = 5000;
const MAX_HISTORY = 100;
const RECONNECT_DELAYS = [1000, 2000, 4000, 8000, 16000, 30000];
const NAME_KEY = "tablelink.name";
// The seat's token lives as long as the tab: a reload or a dropped connection comes back to the
// same seat, another tab or browser sits down anew.
const SEAT_KEY = "tablelink.seat";

const $ = (id) => document.getElementById(id);
const els = {
  nameForm: $("name-form"), nameInput: $("name-input"), table: $("table"), status: $("status"),
  me: $("me"), tabs: $("tabs"), log: $("log"), newLines: $("new-lines"), entryForm: $("entry-form"),
  entry: $("entry"), users: $("users"), characterName: $("character-name"), speakAs: $("speak-as"),
  palette: $("palette"), characterText: $("character-text"), characterImport: $("character-import"),
  passwordForm: $("password-form"), passwordTrouble: $("password-trouble"),
  tablePassword: $("table-password"), passwordInput: $("password-input"), gmChoice: $("gm-choice"),
  gmCheck: $("gm-check"), gmPassword: $("gm-password"), gmPasswordInput: $("gm-password-input"),
  passwordButton: $("password-button"), passwordCancel: $("password-cancel"), gmProve: $("gm-prove"),
};

const state = {
  socket: null, name: "", joinedOnce: false, reconnectTry: 0, reconnectTimer: null,
  tabs: [], selectedTab: -1, unread: new Map(), users: [], gm: -1, me: "",
  history: [], historyAt: 0, unseen: 0, tableEnded: false, takenOver: false, removed: false, seen: 0,
  // The table's and the game master's password as the user typed them, in this page's memory
  // only (never stored, never sent): a reconnect answers the table's challenge again with them.
  password: null, gmPassword: null,
  // What the server asks the proofs over now, and which password the prompt asks for.
  challenge: null, prompting: null,
  // The table takes a game master's password: its challenges have asked for one.
  gmTaken: false,
};

function storedSeat() {
  try { return sessionStorage.getItem(SEAT_KEY) || ""; } catch (e) { return ""; }
}

function storeSeat(token) {
  try { sessionStorage.setItem(SEAT_KEY, token); } catch (e) { /* none kept: joins anew */ }
}

for (const node of document.querySelectorAll("[data-text]"))
  node.textContent = text[node.dataset.text] || "";
els.characterText.placeholder = text.importHint;
els.characterName.textContent = text.noCharacter;

function setStatus(words, lost) {
  els.status.textContent = words;
  els.status.classList.toggle("lost", !!lost);
}

// --- the socket -------------------------------------------------------------------------------

function socketUrl() {
  return (location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/socket";
}

function connect() {
  clearTimeout(state.reconnectTimer);
  setStatus(text.connecting, state.joinedOnce);
  const socket = new WebSocket(socketUrl());
  state.socket = socket;
  socket.addEventListener("open", () => {
    const request = { t: "join", name: state.name };
    const seat = storedSeat();
    if (seat) { request.seat = seat; request.seen = state.seen; }
    socket.send(JSON.stringify(request));
  });
  socket.addEventListener("message", (event) => {
    let message;
    try { message = JSON.parse(event.data); } catch (e) { return; }
    if (message && typeof message.t === "string") handle(message);
  });
  socket.addEventListener("close", () => {
    if (state.socket !== socket) return;
    state.socket = null;
    state.challenge = null;
    // A table that ended is not tried again; reloading the page joins the next one. A seat
    // another page came back to is that page's now; a player the game master removed comes
    // back by hand, if at all.
    if (state.tableEnded || state.takenOver || state.removed) {
      setStatus(state.tableEnded ? text.ended : state.removed ? text.removed : text.takenOver, true);
      if (!state.takenOver) storeSeat("");
      hidePrompt();
      return;
    }
    setStatus(text.lost, true);
    const delay = RECONNECT_DELAYS[Math.min(state.reconnectTry, RECONNECT_DELAYS.length - 1)];
    state.reconnectTry += 1;
    state.reconnectTimer = setTimeout(connect, delay);
  });
}

function send(request) {
  if (state.socket && state.socket.readyState === WebSocket.OPEN) {
    state.socket.send(JSON.stringify(request));
    return true;
  }
  return false;
}

function handle(message) {
  switch (message.t) {
  case "line": addLine(message); break;
  case "users": showUsers(message); break;
  case "tabs": showTabs(Array.isArray(message.names) ? message.names.map(String) : []); break;
  case "character": showCharacter(message); break;
  case "refused": addNotice(message.code ? (text[message.code] || message.code) : String(message.text || "")); break;
  case "seat": if (typeof message.token === "string") storeSeat(message.token); break;
  case "closed": // the close event follows
    state.tableEnded = message.ended === true;
    state.takenOver = message.takenOver === true;
    state.removed = message.removed === true;
    break;
  case "challenge":
    state.challenge = message;
    if (typeof message.gm === "string") state.gmTaken = true;
    answerChallenge();
    offerGmProof();
    break;
  case "password": passwordTrouble(message); break;
  }
}

// --- the log ----------------------------------------------------------------------------------

function atBottom() {
  return els.log.scrollHeight - els.log.scrollTop - els.log.clientHeight < 24;
}

function scrollToEnd() {
  els.log.scrollTop = els.log.scrollHeight;
  state.unseen = 0;
  els.newLines.hidden = true;
}

function lineTab(line) {
  return Number.isInteger(line.tab) && line.tab >= 0 ? line.tab : 0;
}

// A line said before the player came, while its page was away or sent again after a reload is
// shown, never counted as new.
function addLine(line) {
  const follow = atBottom();
  if (Number.isInteger(line.n) && line.n > state.seen) state.seen = line.n;
  const earlier = line.again === true || line.origin === "history" || line.origin === "missed";
  const row = document.createElement("div");
  row.className = "line " + String(line.kind || "chat");
  if (line.origin === "history" || line.origin === "missed") row.classList.add("earlier");
  row.dataset.tab = String(lineTab(line));
  const time = document.createElement("span");
  time.className = "time";
  time.textContent = String(line.time || "");
  row.append(time);
  if (line.whisperTo) {
    row.classList.add("whisper");
    const mark = document.createElement("span");
    mark.className = "whisper-mark";
    mark.textContent = text.whisper;
    row.append(mark);
  }
  if (typeof line.speaker === "string") {
    const speaker = document.createElement("span");
    speaker.className = "speaker";
    speaker.textContent = line.speaker;
    if (typeof line.colour === "string") speaker.style.color = line.colour;
    row.append(speaker, document.createTextNode(" : "));
  }
  const words = document.createElement("span");
  words.className = "words";
  words.textContent = String(line.text || "");
  if (typeof line.textColour === "string") words.style.color = line.textColour;
  row.append(words);
  if (typeof line.sealMark === "string") {
    const seal = document.createElement("span");
    seal.className = line.verified === false ? "seal mismatch" : "seal";
    seal.textContent = line.sealMark;
    row.append(seal);
  }
  const secret = /\[シークレット #(\d+)\]/.exec(String(line.text || ""));
  if (secret && line.speaker === "DiceBot") {
    const reveal = document.createElement("button");
    reveal.type = "button";
    reveal.className = "reveal";
    reveal.textContent = text.reveal;
    reveal.addEventListener("click", () => send({ t: "say", text: "OPEN#" + secret[1], tab: speakingTab() }));
    row.append(reveal);
  }
  if (!shownInSelectedTab(row)) row.classList.add("hidden-by-tab");
  els.log.append(row);
  while (els.log.childElementCount > MAX_LINES) els.log.firstElementChild.remove();
  if (!earlier) countUnread(lineTab(line));
  if (follow) {
    scrollToEnd();
  } else if (!earlier && !row.classList.contains("hidden-by-tab")) {
    state.unseen += 1;
    els.newLines.textContent = text.newLines + " (" + state.unseen + ")";
    els.newLines.hidden = false;
  }
}

function addNotice(words) {
  addLine({ kind: "notice", text: words, time: new Date().toTimeString().slice(0, 8), tab: -1 });
}

els.log.addEventListener("scroll", () => { if (atBottom()) scrollToEnd(); });
els.newLines.addEventListener("click", scrollToEnd);

// --- tabs -------------------------------------------------------------------------------------

function shownInSelectedTab(row) {
  return state.selectedTab < 0 || row.classList.contains("notice") ||
    Number(row.dataset.tab) === state.selectedTab;
}

function speakingTab() {
  return state.selectedTab < 0 ? 0 : state.selectedTab;
}

function countUnread(tab) {
  if (state.selectedTab < 0 || tab === state.selectedTab) return;
  state.unread.set(tab, (state.unread.get(tab) || 0) + 1);
  drawTabs();
}

function showTabs(names) {
  state.tabs = names;
  if (state.selectedTab >= names.length) state.selectedTab = -1;
  state.unread.clear();
  drawTabs();
  applyTab();
}

function drawTabs() {
  const buttons = [];
  const add = (index, label) => {
    const button = document.createElement("button");
    button.type = "button";
    button.setAttribute("role", "tab");
    button.setAttribute("aria-selected", String(index === state.selectedTab));
    button.dataset.tab = String(index);
    button.textContent = label;
    const unread = state.unread.get(index) || 0;
    if (unread > 0 && index !== state.selectedTab) {
      const count = document.createElement("span");
      count.className = "unread";
      count.textContent = String(unread);
      button.append(count);
    }
    button.addEventListener("click", () => {
      state.selectedTab = index;
      // All the tabs show every line: nothing is left unread.
      if (index < 0) state.unread.clear(); else state.unread.delete(index);
      drawTabs();
      applyTab();
      els.entry.focus();
    });
    buttons.push(button);
  };
  add(-1, text.all);
  state.tabs.forEach((name, index) => add(index, name));
  els.tabs.replaceChildren(...buttons);
}

function applyTab() {
  for (const row of els.log.children)
    row.classList.toggle("hidden-by-tab", !shownInSelectedTab(row));
  scrollToEnd();
}

// --- participants -----------------------------------------------------------------------------

function showUsers(message) {
  if (state.reconnectTry > 0 || !state.joinedOnce) setStatus(text.connected, false);
  state.reconnectTry = 0;
  state.joinedOnce = true;
  state.users = Array.isArray(message.names) ? message.names.map(String) : [];
  state.gm = Number.isInteger(message.gm) ? message.gm : -1;
  state.me = String(message.me || "");
  els.me.textContent = state.me ? text.you + state.me : "";
  const items = state.users.map((name, row) => {
    const item = document.createElement("li");
    item.textContent = (row === state.gm ? text.gm + " " : "") + name;
    if (name === state.me) item.classList.add("me");
    item.title = "@" + name;
    item.addEventListener("click", () => {
      els.entry.value = "@" + name + " " + els.entry.value.replace(/^@\S+ /, "");
      els.entry.focus();
    });
    return item;
  });
  els.users.replaceChildren(...items);
  offerGmProof();
}

// A player at a table that takes a game master's password may prove it whenever they like.
function offerGmProof() {
  const isGm = state.gm >= 0 && state.users[state.gm] === state.me;
  els.gmProve.hidden = !state.gmTaken || !state.joinedOnce || isGm;
}

// --- the entry --------------------------------------------------------------------------------

els.entryForm.addEventListener("submit", (event) => {
  event.preventDefault();
  const typed = els.entry.value;
  if (typed.trim() === "") return;
  if (!send({ t: "say", text: typed, tab: speakingTab() })) return;
  if (state.history[state.history.length - 1] !== typed) state.history.push(typed);
  if (state.history.length > MAX_HISTORY) state.history.shift();
  state.historyAt = state.history.length;
  els.entry.value = "";
});

els.entry.addEventListener("keydown", (event) => {
  if (event.key !== "ArrowUp" && event.key !== "ArrowDown") return;
  if (event.isComposing || state.history.length === 0) return;
  event.preventDefault();
  const step = event.key === "ArrowUp" ? -1 : 1;
  state.historyAt = Math.max(0, Math.min(state.history.length, state.historyAt + step));
  els.entry.value = state.history[state.historyAt] || "";
});

// --- the character ----------------------------------------------------------------------------

function showCharacter(message) {
  els.characterName.textContent = String(message.name || "");
  els.speakAs.checked = message.speaking !== false;
  const lines = Array.isArray(message.palette) ? message.palette.map(String) : [];
  els.palette.replaceChildren(...lines.map((line) => {
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = line;
    button.addEventListener("click", () => { els.entry.value = line; els.entry.focus(); });
    item.append(button);
    return item;
  }));
  els.characterText.value = "";
  els.characterText.closest("details").open = false;
}

els.characterImport.addEventListener("click", () => {
  if (els.characterText.value.trim() !== "") send({ t: "character", text: els.characterText.value });
});
els.speakAs.addEventListener("change", () => send({ t: "speakAs", on: els.speakAs.checked }));

// --- the table's password ---------------------------------------------------------------------

// Lowercase hex of HMAC-SHA-256 under the password: the browser's own where the page is a secure
// context, this page's script elsewhere (plain HTTP from another machine).
async function proofOf(password, message) {
  const subtle = window.crypto && window.crypto.subtle;
  if (!subtle) return tablelinkHmac.hexOf(password, message);
  const key = await subtle.importKey("raw", tablelinkHmac.utf8(password),
                                     { name: "HMAC", hash: "SHA-256" }, false, ["sign"]);
  return tablelinkHmac.hex(new Uint8Array(await subtle.sign("HMAC", key, tablelinkHmac.utf8(message))));
}

// Answered at once with the passwords the page holds; without the table's, the user is asked.
// A challenge for the game master's alone, with none held, leaves the page a player.
async function answerChallenge() {
  const challenge = state.challenge;
  if (!challenge) return;
  const forTable = typeof challenge.table === "string";
  const forGm = typeof challenge.gm === "string";
  if (forTable && state.password === null) {
    showPrompt("table");
    return;
  }
  if (!forTable && (!forGm || state.gmPassword === null)) return;
  state.challenge = null;
  const answer = { t: "answer" };
  if (forTable) answer.table = await proofOf(state.password, challenge.table);
  if (forGm && state.gmPassword !== null) answer.gm = await proofOf(state.gmPassword, challenge.gm);
  hidePrompt();
  send(answer);
}

function passwordTrouble(message) {
  const kind = message.kind === "gm" ? "gm" : "table";
  const trouble = String(message.trouble || "");
  if (trouble === "expired") {
    // The seat's connection went unanswered; one is asked for again once there is a password.
    state.challenge = null;
    if (state.password !== null) send({ t: "again" });
    return;
  }
  if (trouble === "notTaken") {
    state.gmPassword = null;
    return;
  }
  if (kind === "table") state.password = null; else state.gmPassword = null;
  const english = TROUBLE_TEXTS[kind][trouble];
  let words = language === "ja" || !english ? String(message.text || "") : english;
  words = words.replace("%s", String(message.retryAfter || ""));
  showPrompt(kind, words, Number.isInteger(message.retryAfter) ? message.retryAfter : 0);
}

// `kind` table: the table's password (and, when the table takes one, the game master's);
// gm: the game master's alone, for a player already at the table, who may cancel.
function showPrompt(kind, trouble, waitSeconds) {
  const shown = state.prompting === kind;
  state.prompting = kind;
  if (trouble !== undefined) els.passwordTrouble.textContent = trouble;
  els.tablePassword.hidden = kind !== "table";
  els.gmChoice.hidden = kind !== "table" || !state.gmTaken;
  els.gmPassword.hidden = kind === "table" ? !(state.gmTaken && els.gmCheck.checked) : false;
  els.passwordCancel.hidden = kind !== "gm";
  els.passwordForm.hidden = false;
  if (waitSeconds > 0) {
    els.passwordButton.disabled = true;
    setTimeout(() => { els.passwordButton.disabled = false; }, waitSeconds * 1000);
  }
  if (!shown) (kind === "table" ? els.passwordInput : els.gmPasswordInput).focus();
}

function hidePrompt() {
  state.prompting = null;
  els.passwordForm.hidden = true;
  els.passwordTrouble.textContent = "";
  els.passwordInput.value = "";
  els.gmPasswordInput.value = "";
}

els.gmCheck.addEventListener("change", () => {
  els.gmPassword.hidden = !els.gmCheck.checked;
  if (els.gmCheck.checked) els.gmPasswordInput.focus();
});

els.passwordCancel.addEventListener("click", hidePrompt);
els.gmProve.addEventListener("click", () => showPrompt("gm", ""));

els.passwordForm.addEventListener("submit", (event) => {
  event.preventDefault();
  if (state.prompting === "table") {
    if (els.passwordInput.value === "") return;
    state.password = els.passwordInput.value;
    if (!els.gmChoice.hidden && els.gmCheck.checked && els.gmPasswordInput.value !== "")
      state.gmPassword = els.gmPasswordInput.value;
  } else {
    if (els.gmPasswordInput.value === "") return;
    state.gmPassword = els.gmPasswordInput.value;
  }
  els.passwordInput.value = "";
  els.gmPasswordInput.value = "";
  // The challenge it was shown may have gone meanwhile: the seat asks for a new one.
  if (state.challenge) answerChallenge(); else send({ t: "again" });
});

// --- joining ----------------------------------------------------------------------------------

function join(name) {
  state.name = name;
  try { localStorage.setItem(NAME_KEY, name); } catch (e) { /* private windows keep none */ }
  els.nameForm.hidden = true;
  els.table.hidden = false;
  drawTabs();
  connect();
  els.entry.focus();
}

els.nameForm.addEventListener("submit", (event) => {
  event.preventDefault();
  const name = els.nameInput.value.trim();
  if (name !== "") join(name);
});

let remembered = "";
try { remembered = localStorage.getItem(NAME_KEY) || ""; } catch (e) { remembered = ""; }
els.nameInput.value = remembered;
// A reload of a page that sat at the table goes back to its seat without asking again.
if (remembered !== "" && storedSeat() !== "") join(remembered); else els.nameInput.focus();
