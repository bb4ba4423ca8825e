package com.tovarek.halvessa.common;

import static com.tovarek.halvessa.common.LoginResults.bytes;
import static com.tovarek.halvessa.common.LoginResults.fields;
import static com.tovarek.halvessa.common.LoginResults.publicBlobOf;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

/** All six natives from many threads at once, for a few seconds; every result is checked. */
class ConcurrentCallsTest {
  private static final int THREADS = 16;
  private static final long RUN_NANOS = TimeUnit.SECONDS.toNanos(3);

  private static int callUntil(long deadline, int thread) {
    int rounds = 0;
    while (System.nanoTime() < deadline) {
      String password = "password-" + thread + "-" + rounds;
      byte[] passwordBytes = bytes(password);

      String[] pair = fields(LoginControl.encryptPasswd(passwordBytes));
      byte[] cipherText = bytes(pair[0]);
      byte[] privateKey = bytes(pair[1]);
      assertTrue(LoginControl.isValidateMac(passwordBytes, cipherText, privateKey));
      assertFalse(LoginControl.isValidateMac(bytes(password + "!"), cipherText, privateKey));

      String[] mac = fields(LoginControl.encryptMac(passwordBytes, bytes("second")));
      assertEquals(3, mac.length);
      assertTrue(LoginControl.isValidateMac(bytes("second"), bytes(mac[1]), bytes(mac[2])));

      byte[] moved = LoginControl.encodePasswd(cipherText, privateKey, bytes(publicBlobOf(mac[2])));
      assertTrue(LoginControl.isValidateMac(passwordBytes, moved, bytes(mac[2])));

      byte[] again = LoginControl.encodeRsa(passwordBytes, bytes(publicBlobOf(pair[1])));
      assertTrue(LoginControl.isValidateMac(passwordBytes, again, privateKey));

      assertArrayEquals(ScrambledBase64.encode(passwordBytes), LoginControl.to64frombits(passwordBytes));
      rounds++;
    }
    return rounds;
  }

  @Test
  void manyThreadsCallingEveryNativeGetRightResults() throws Exception {
    ExecutorService pool = Executors.newFixedThreadPool(THREADS);
    try {
      long deadline = System.nanoTime() + RUN_NANOS;
      List<Future<Integer>> results = new ArrayList<>();
      for (int t = 0; t < THREADS; t++) {
        final int thread = t;
        results.add(pool.submit(() -> callUntil(deadline, thread)));
      }
      for (Future<Integer> result : results) {
        assertTrue(result.get() > 0, "every thread completed rounds");
      }
    } finally {
      pool.shutdownNow();
    }
  }
}
