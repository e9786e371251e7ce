"""Another XMPP client for the chat tests: joins a room, prints what it hears, and answers one line.

Usage: foreign_chat_client.py JID CREDENTIAL PORT ROOM NICK EXPECTED ANSWER
When it hears EXPECTED it says ANSWER, claiming in the message to be someone else, and ends soon after.
"""
import asyncio
import sys
import xml.etree.ElementTree as ET

import slixmpp

jid, credential, port, room, nick, expected, answer = sys.argv[1:8]


class Foreign(slixmpp.ClientXMPP):
    def __init__(self):
        super().__init__(jid + "/foreign", credential)
        self.register_plugin("xep_0045")
        self.add_event_handler("session_start", self.start)
        self.add_event_handler("groupchat_message", self.heard)
        self.add_event_handler("failed_auth", lambda _: self.finish("refused"))

    async def start(self, _):
        await self.plugin["xep_0045"].join_muc_wait(room, nick, maxstanzas=0, timeout=20)
        print("joined", flush=True)

    def heard(self, message):
        print("heard", message["mucnick"], message["body"], flush=True)
        if message["body"] == expected:
            reply = self.make_message(mto=room, mbody=answer, mtype="groupchat")
            reply.append(ET.fromstring("<sender xmlns='urn:veldrane:chat:sender' jid='forged@veldrane.localhost'/>"))
            reply.send()
            asyncio.get_event_loop().call_later(2, self.finish, "said")

    def finish(self, why):
        print(why, flush=True)
        self.disconnect()


client = Foreign()
client["feature_mechanisms"].unencrypted_plain = True
client.connect(("127.0.0.1", int(port)), use_ssl=False, force_starttls=False, disable_starttls=True)
asyncio.get_event_loop().run_until_complete(client.disconnected)
