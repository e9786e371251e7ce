"""A player's own chat account in another XMPP client, trying what the game's client never would.

Usage: hostile_chat_client.py JID CREDENTIAL PORT ROOM NICK ACT [ARGUMENT...]
It joins ROOM as NICK (a refused join prints "refused join CONDITION" and ends), prints "joined NICK", then does ACT:
  system BODY            says BODY under the id of the room's system warning
  nicks NICK...          enters again under each nick in turn, printing "joined NICK" or "refused NICK CONDITION"
  admin OUTSIDER MEMBER  as an owner: lets OUTSIDER in, bans MEMBER, changes the subject, opens the room, leaves it
                         for good and destroys it, printing "done ACT" or "refused ACT CONDITION" for each
  say LENGTH...          says a line of each LENGTH in characters, printing "said LENGTH" or "refused LENGTH CONDITION"
  flood COUNT            says COUNT lines at once and prints "delivered N refused M POLICY..."
  burst KIND COUNT [NICK] sends COUNT stanzas of a kind at once and prints "KIND delivered N refused M":
                         bare (a line with no body), correction (a line that corrects the last), private (a line to
                         NICK in the room), presence (a new status in the room), query (a ping to NICK in the room);
                         a stanza counts as refused when the chat's pace refuses it within a few seconds, else as
                         delivered
  archive FILE           once FILE exists, asks for the room's archive and prints "archive read N" or
                         "archive refused CONDITION"
and then prints "finished" and stays until it is ended.
"""
import asyncio
import sys
import xml.etree.ElementTree as ET

import os

import slixmpp
from slixmpp.exceptions import IqError, IqTimeout
from slixmpp.xmlstream.handler import Callback
from slixmpp.xmlstream.matcher import StanzaPath

jid, credential, port, room, nick, act = sys.argv[1:7]
arguments = sys.argv[7:]

STANZAS = "urn:ietf:params:xml:ns:xmpp-stanzas"
POLICY = "urn:veldrane:chat:policy"


def condition_of(stanza):
    """The standard condition of an error stanza, and the game's own after it when there is one."""
    error = stanza.xml.find("{jabber:client}error")
    if error is None:
        return "none"
    names = [child.tag.split("}")[1] for child in error if child.tag.startswith("{" + STANZAS) and
             not child.tag.endswith("}text")]
    names += [child.tag.split("}")[1] for child in error if child.tag.startswith("{" + POLICY)]
    return " ".join(names) or "error"


class Hostile(slixmpp.ClientXMPP):
    def __init__(self):
        super().__init__(jid + "/hostile", credential)
        self.register_plugin("xep_0045")
        self.add_event_handler("session_start", self.start)
        self.add_event_handler("failed_auth", lambda _: self.finish("refused login"))
        self.add_event_handler("groupchat_message", self.heard)
        self.add_event_handler("message_error", self.failed)
        self.waiting = {}
        # Every message and presence that arrives, by id, for the bursts that count what came back.
        self.register_handler(Callback("any message", StanzaPath("message"), self.arrived))
        self.register_handler(Callback("any presence", StanzaPath("presence"), self.arrived))
        self.answers = {}

    def arrived(self, stanza):
        waiting = self.answers.pop(stanza["id"], None)
        if waiting and not waiting.done():
            waiting.set_result("refused " + condition_of(stanza) if stanza["type"] == "error" else "said")

    def heard(self, message):
        waiting = self.waiting.pop(message["id"], None)
        if waiting and not waiting.done():
            waiting.set_result("said")

    def failed(self, message):
        waiting = self.waiting.pop(message["id"], None)
        if waiting and not waiting.done():
            waiting.set_result("refused " + condition_of(message))

    async def join(self, as_nick):
        """Enters the room under that nick: "joined NICK" under the nick the room gave, or "refused NICK CONDITION"."""
        outcome = asyncio.get_event_loop().create_future()

        def answered(presence):
            if presence["from"].bare != room or outcome.done():
                return
            if presence["type"] == "error":
                outcome.set_result("refused " + as_nick + " " + condition_of(presence))
            elif "110" in [status.get("code") for status in presence.xml.iter("{http://jabber.org/protocol/muc#user}status")]:
                outcome.set_result("joined " + presence["from"].resource)

        self.add_event_handler("presence", answered)
        presence = self.make_presence(pto=room + "/" + as_nick)
        presence.append(ET.fromstring("<x xmlns='http://jabber.org/protocol/muc'><history maxstanzas='0'/></x>"))
        presence.send()
        try:
            return await asyncio.wait_for(outcome, 20)
        except asyncio.TimeoutError:
            return "refused " + as_nick + " timeout"
        finally:
            self.del_event_handler("presence", answered)

    async def say(self, body, message_id=None, timeout=10):
        message = self.make_message(mto=room, mbody=body, mtype="groupchat")
        if message_id:
            message["id"] = message_id
        outcome = asyncio.get_event_loop().create_future()
        self.waiting[message["id"]] = outcome
        message.send()
        try:
            return await asyncio.wait_for(outcome, timeout)
        except asyncio.TimeoutError:
            return "lost"

    async def owner_query(self, name, payload, namespace="http://jabber.org/protocol/muc#owner"):
        iq = self.make_iq_set(ito=room)
        iq.append(ET.fromstring("<query xmlns='" + namespace + "'>" + payload + "</query>"))
        try:
            await iq.send(timeout=10)
            return "done " + name
        except IqError as error:
            return "refused " + name + " " + condition_of(error.iq)

    async def start(self, _):
        joined = await self.join(nick)
        print(joined.replace("refused " + nick, "refused join"), flush=True)
        if not joined.startswith("joined"):
            self.finish("finished")
            return
        if act == "system":
            print("system", await self.say(arguments[0], "system_warning"), flush=True)
        elif act == "nicks":
            for other in arguments:
                print(await self.join(other), flush=True)
        elif act == "admin":
            await self.admin(*arguments)
        elif act == "say":
            for length in arguments:
                outcome = await self.say("x" * int(length))
                print(length, outcome, flush=True)
        elif act == "flood":
            await self.flood(int(arguments[0]))
        elif act == "burst":
            await self.burst(arguments[0], int(arguments[1]), arguments[2] if len(arguments) > 2 else "")
        elif act == "archive":
            await self.archive(arguments[0])
        print("finished", flush=True)

    async def admin(self, outsider, member):
        muc = self.plugin["xep_0045"]
        for name, affiliation, who in (("let in", "member", outsider), ("ban", "outcast", member)):
            try:
                await muc.set_affiliation(room, affiliation, jid=who, timeout=10)
                print("done", name, flush=True)
            except IqError as error:
                print("refused", name, condition_of(error.iq), flush=True)
        subject = self.make_message(mto=room, mtype="groupchat", msubject="Taken over")
        outcome = asyncio.get_event_loop().create_future()
        self.waiting[subject["id"]] = outcome
        subject.send()
        try:
            print((await asyncio.wait_for(outcome, 5)).replace("refused", "refused subject"), flush=True)
        except asyncio.TimeoutError:
            print("done subject", flush=True)
        form = ("<x xmlns='jabber:x:data' type='submit'>"
                "<field var='FORM_TYPE'><value>http://jabber.org/protocol/muc#roomconfig</value></field>"
                "<field var='muc#roomconfig_membersonly'><value>0</value></field></x>")
        print(await self.owner_query("open", form), flush=True)
        print(await self.owner_query("leave", "<remove/>", "jabber:iq:register"), flush=True)
        print(await self.owner_query("destroy", "<destroy/>"), flush=True)

    async def flood(self, count):
        messages = []
        for number in range(count):
            message = self.make_message(mto=room, mbody="flood %d" % number, mtype="groupchat")
            outcome = asyncio.get_event_loop().create_future()
            self.waiting[message["id"]] = outcome
            messages.append(outcome)
            message.send()
        done, _ = await asyncio.wait(messages, timeout=20)
        results = [outcome.result() for outcome in done]
        refused = [result for result in results if result.startswith("refused")]
        policies = sorted(set(result.split()[-1] for result in refused))
        print("delivered", results.count("said"), "refused", len(refused), *policies, flush=True)

    def stanza_of(self, kind, number, other):
        if kind == "bare":
            message = self.make_message(mto=room, mtype="groupchat")
            message.append(ET.fromstring("<active xmlns='http://jabber.org/protocol/chatstates'/>"))
            return message
        if kind == "correction":
            message = self.make_message(mto=room, mbody="corrected %d" % number, mtype="groupchat")
            message.append(ET.fromstring("<replace xmlns='urn:xmpp:message-correct:0' id='first'/>"))
            return message
        if kind == "private":
            return self.make_message(mto=room + "/" + other, mbody="whisper %d" % number, mtype="chat")
        if kind == "presence":
            presence = self.make_presence(pto=room + "/" + nick, pstatus="status %d" % number)
            return presence
        if kind == "query":
            iq = self.make_iq_get(ito=room + "/" + other)
            iq.append(ET.fromstring("<ping xmlns='urn:xmpp:ping'/>"))
            return iq
        raise ValueError(kind)

    async def burst(self, kind, count, other):
        outcomes = []
        for number in range(count):
            stanza = self.stanza_of(kind, number, other)
            stanza["id"] = "%s-%d" % (kind, number)
            outcome = asyncio.get_event_loop().create_future()
            outcomes.append(outcome)
            if kind == "query":
                async def asked(iq=stanza, outcome=outcome):
                    try:
                        await iq.send(timeout=5)
                        outcome.set_result("said")
                    except IqError as error:
                        outcome.set_result("refused " + condition_of(error.iq))
                    except IqTimeout:
                        outcome.set_result("lost")
                asyncio.ensure_future(asked())
                continue
            self.answers[stanza["id"]] = outcome
            stanza.send()
        done, _ = await asyncio.wait(outcomes, timeout=5)
        results = [outcome.result() for outcome in done]
        refused = [result for result in results if result.endswith("too-fast")]
        print(kind, "delivered", count - len(refused), "refused", len(refused), flush=True)

    async def archive(self, trigger):
        while not os.path.exists(trigger):
            await asyncio.sleep(0.02)
        iq = self.make_iq_set(ito=room)
        iq.append(ET.fromstring("<query xmlns='urn:xmpp:mam:2'/>"))
        try:
            await iq.send(timeout=10)
            print("archive read", flush=True)
        except IqError as error:
            print("archive refused", condition_of(error.iq), flush=True)
        except IqTimeout:
            print("archive lost", flush=True)

    def finish(self, why):
        print(why, flush=True)
        self.disconnect()


client = Hostile()
client["feature_mechanisms"].unencrypted_plain = True
client.connect(("127.0.0.1", int(port)), use_ssl=False, force_starttls=False, disable_starttls=True)
asyncio.get_event_loop().run_until_complete(client.disconnected)
